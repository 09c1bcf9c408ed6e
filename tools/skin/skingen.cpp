// Draws the default skin: writes one PNG per skin entry, the cursor "rotate" and the resource
// list default_skin.qrc (entries under their bare names) into the folder given, ready for rcc.
#include "tools/skin/SkinArt.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <exception>

// Draws every skin picture plus the cursor "rotate", saves each as a PNG in the folder named by
// the single argument, and writes default_skin.qrc listing them in the same order. Returns 2 on a
// wrong argument count, 1 on any write failure, otherwise 0.
int main(int argc, char **argv)
{
    // Set before the QGuiApplication is built, so the tool runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: skingen OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral(".")))
    {
        std::fprintf(stderr, "skingen: cannot create %s\n", argv[1]);
        return 1;
    }
    try
    {
        auto entries = SkinArt::DrawAll();
        // Appended last, so the cursor gets its own PNG and the final resource entry.
        entries.push_back({QStringLiteral("rotate"), 32, 32, SkinArt::DrawRotateCursor()});
        QFile qrc(folder.filePath(QStringLiteral("default_skin.qrc")));
        if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write default_skin.qrc");
        QTextStream list(&qrc);
        list << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
        for (const auto &entry : entries)
        {
            const QString file = entry.name + QStringLiteral(".png");
            if (!entry.image.save(folder.filePath(file), "PNG"))
                throw std::runtime_error("cannot write " + file.toStdString());
            // The alias is the bare name, so with prefix "/" a picture is reached as ":/name"
            // without ".png".
            list << "  <file alias=\"" << entry.name << "\">" << file << "</file>\n";
        }
        list << "</qresource>\n</RCC>\n";
    }
    catch (const std::exception &error)
    {
        std::fprintf(stderr, "skingen: %s\n", error.what());
        return 1;
    }
    return 0;
}
