// Writes the review pictures of the skin and the control kit into a folder:
//   skinreview OUTPUT_FOLDER [--skin FILE]
// skin-bitmaps.png shows every skin bitmap, skin-controls.png every control in its states.
#include "shell/TSkinBitmaps.h"
#include "tools/skin/ReviewSheets.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLocale>
#include <QPalette>
#include <cstdio>
#include <cstdlib>

// Exit code 2 means a usage error and 1 means a runtime failure; on success the two picture paths
// go to stdout, one per line.
int main(int argc, char **argv)
{
    // The last argument 0 keeps a platform the environment already names; otherwise Qt draws
    // offscreen, so no display is needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The C locale and a fixed 8-point font keep numbers and text metrics in the pictures
    // independent of the user's settings.
    QLocale::setDefault(QLocale::c());
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));

    QString output;
    QString skinFile = QStringLiteral(VANTREL_SKIN_FILE);
    const QStringList args = QApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i)
    {
        // A "--skin" with no value after it, a second folder or any other dash argument ends in
        // usage; "out --skin a.skin" gives output "out" and skinFile "a.skin".
        if (args[i] == QLatin1String("--skin") && i + 1 < args.size())
            skinFile = args[++i];
        else if (output.isEmpty() && !args[i].startsWith(QLatin1Char('-')))
            output = args[i];
        else
        {
            std::fprintf(stderr, "usage: skinreview OUTPUT_FOLDER [--skin FILE]\n");
            return 2;
        }
    }
    if (output.isEmpty())
    {
        std::fprintf(stderr, "usage: skinreview OUTPUT_FOLDER [--skin FILE]\n");
        return 2;
    }

    TSkinBitmaps skin;
    if (!skin.LoadSkinFile(skinFile))
    {
        std::fprintf(stderr, "skinreview: cannot load the skin file %s\n", qPrintable(skinFile));
        return 1;
    }
    const QDir folder(output);
    // mkpath also creates missing parents and succeeds when the folder already exists.
    if (!folder.mkpath(QStringLiteral(".")))
    {
        std::fprintf(stderr, "skinreview: cannot create %s\n", qPrintable(output));
        return 1;
    }
    const QString bitmaps = folder.filePath(QStringLiteral("skin-bitmaps.png"));
    const QString controls = folder.filePath(QStringLiteral("skin-controls.png"));
    // The || short-circuits, so when the bitmap sheet cannot be saved the control sheet is never
    // drawn or written.
    if (!ReviewSheets::ContactSheet(skin).save(bitmaps) || !ReviewSheets::ControlSheet(skin).save(controls))
    {
        std::fprintf(stderr, "skinreview: cannot write the pictures into %s\n", qPrintable(output));
        return 1;
    }
    std::printf("%s\n%s\n", qPrintable(bitmaps), qPrintable(controls));
    return 0;
}
