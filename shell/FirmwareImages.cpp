#include "shell/FirmwareImages.h"

#include "devlink/USBConnection.h"
#include "platform/FileWriting.h"

#include <QDir>
#include <QFile>

// Outside any namespace, as the resource registration must be.
static void InitResources()
{
    // The images live in the static application library: their registration is pulled in here.
    Q_INIT_RESOURCE(FirmwareImages);
}

FirmwareImages::FirmwareImages() = default;

bool FirmwareImages::StandIns()
{
    return VANTREL_FIRMWARE_STANDINS != 0;
}

bool FirmwareImages::MayUpdate(const USBConnection &link)
{
    return !StandIns() || !link.RealUnit();
}

FirmwareImages::~FirmwareImages() = default;

QByteArray FirmwareImages::Image(int k)
{
    InitResources();
    // A resource built into the program ("qrc"), not a file on disk: no link or FIFO can stand in
    // its place, so it is opened here rather than through the program's file reader.
    QFile resource(QStringLiteral(":/firmware/file%1").arg(k));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return resource.readAll();
}

int FirmwareImages::LineCount(const QByteArray &text)
{
    const auto feeds = static_cast<int>(text.count('\n'));
    return feeds + (!text.isEmpty() && !text.endsWith('\n') ? 1 : 0);
}

bool FirmwareImages::WriteFiles()
{
    files.clear();
    lineCounts.clear();
    folder =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vantrel418-firmware-XXXXXX"));
    if (!folder->isValid())
    {
        folder.reset();
        return false;
    }
    for (int k = 1; k <= Count; ++k)
    {
        const QByteArray image = Image(k);
        const std::filesystem::path path =
            QFile::encodeName(folder->filePath(QStringLiteral("f%1.$$$").arg(k))).toStdString();
        bool written = !image.isEmpty();
        try
        {
            // The one writer: nothing that appeared in the private folder meanwhile is followed.
            if (written)
                FileWriting::ReplaceFile(path, FileWriting::TemporaryBeside(path),
                                         std::string_view(image.constData(), static_cast<std::size_t>(image.size())));
        }
        catch (const FileWriting::Error &)
        {
            written = false;
        }
        if (!written)
        {
            files.clear();
            lineCounts.clear();
            folder.reset();
            return false;
        }
        files.push_back(path.string());
        lineCounts.push_back(LineCount(image));
    }
    return true;
}
