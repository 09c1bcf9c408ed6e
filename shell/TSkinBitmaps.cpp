#include "shell/TSkinBitmaps.h"

#include "platform/FileReading.h"
#include "platform/ProgramFolder.h"
#include "widgets/SkinImages.h"

#include <QFile>
#include <QPixmap>
#include <QResource>

TSkinBitmaps *SkinBitmaps = nullptr;

namespace
{

// Far above the skin's bitmaps (some hundred KiB).
constexpr std::uintmax_t MaxSkinFileSize = std::uintmax_t{64} << 20;

// Where a skin file's entries are seen while it is being read.
const QString LoadRoot = QStringLiteral("/vantrel418-skin-load");

QString EntryPath(std::string_view name)
{
    return QLatin1Char(':') + LoadRoot + QLatin1Char('/') +
           QLatin1String(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

TSkinBitmaps::TSkinBitmaps() = default;

bool TSkinBitmaps::LoadSkin(const QString &name)
{
    const auto path = ProgramFolder::File("skins/" + name.toStdString() + ".rcc");
    return LoadSkinFile(QString::fromStdString(path.string()));
}

bool TSkinBitmaps::LoadSkinFile(const QString &path)
{
    // Opened through the one reader (a FIFO or device in its place is refused, not waited on);
    // Qt then reads that same open file through its descriptor, whatever the name meanwhile holds.
    FileReading::RegularFile file;
    if (!file.Open(QFile::encodeName(path).toStdString(), MaxSkinFileSize))
        return false;
    const QString opened = QStringLiteral("/proc/self/fd/%1").arg(file.Descriptor());
    if (!QResource::registerResource(opened, LoadRoot))
        return false;
    const QImage cursor = SkinImages::LoadKeyed(EntryPath(CursorName), SkinImages::SkinTransparentColor);
    if (!cursor.isNull())
    {
        rotate = cursor;
        for (int i = 0; i < Count; ++i)
        {
            const QImage image = SkinImages::LoadKeyed(EntryPath(Names[static_cast<size_t>(i)]),
                                                       SkinImages::SkinTransparentColor);
            if (!image.isNull())
                bitmaps[static_cast<size_t>(i)] = image;
        }
    }
    QResource::unregisterResource(opened, LoadRoot);
    return !cursor.isNull();
}

int TSkinBitmaps::IndexOf(QStringView name)
{
    for (int i = 0; i < Count; ++i)
    {
        const auto entry = Names[static_cast<size_t>(i)];
        if (name == QLatin1String(entry.data(), static_cast<qsizetype>(entry.size())))
            return i;
    }
    return -1;
}

const QImage &TSkinBitmaps::Bitmap(QStringView name) const
{
    return Bitmap(IndexOf(name));
}

const QImage &TSkinBitmaps::Bitmap(int index) const
{
    static const QImage none;
    if (index < 0 || index >= Count)
        return none;
    return bitmaps[static_cast<size_t>(index)];
}

QCursor TSkinBitmaps::RotateCursor() const
{
    if (rotate.isNull())
        return QCursor(Qt::ArrowCursor);
    return QCursor(QPixmap::fromImage(rotate), rotate.width() / 2, rotate.height() / 2);
}
