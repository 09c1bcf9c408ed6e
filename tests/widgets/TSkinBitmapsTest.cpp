/*
 * Tests TSkinBitmaps against skin files in Qt's binary resource format: the shipped default skin,
 * and small skins PackSkin builds at run time by writing a .qrc list of plain PNGs and running the
 * rcc tool named by VANTREL_RCC. They check that every entry loads premultiplied with the key
 * colour gone, that an entry a skin lacks keeps its last loaded picture, that absent or unreadable
 * files and a skin without its rotate entry fail and leave the skin empty, and that LoadSkin finds
 * a named skin in a skins folder under VANTREL418_HOME.
 */
#include "shell/TSkinBitmaps.h"

#include "tests/support/TempFolder.h"
#include "widgets/SkinImages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <set>

namespace
{

QString Name(std::string_view name)
{
    // Sized from the view's length, since a string_view need not end in a terminator.
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// Packs a skin file of plain pictures: every entry but those left out, each filled with the
// colour, and the cursor unless left out. Returns the file's path.
QString PackSkin(const TempFolder &folder, const QString &file, QRgb colour, const std::set<QString> &leftOut)
{
    const QDir dir(QString::fromStdString(folder.Path().string()));
    QFile qrc(dir.filePath(file + QStringLiteral(".qrc")));
    // EXPECT rather than ASSERT here, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(qrc.open(QIODevice::WriteOnly));
    qrc.write("<!DOCTYPE RCC><RCC version=\"1.0\"><qresource prefix=\"/\">\n");
    std::vector<QString> names;
    // The list holds every bitmap name followed by the cursor's name; leftOut drops entries from
    // it by name.
    for (const auto name : TSkinBitmaps::Names)
        names.push_back(Name(name));
    names.push_back(Name(TSkinBitmaps::CursorName));
    for (const auto &name : names)
    {
        if (leftOut.count(name))
            continue;
        // Small 8 x 6 pictures suffice, as the tests only read pixels (3, 3) and (0, 0).
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(colour);
        // Pixel (0, 0) carries the skin's transparent key so the tests can see the loader clear
        // it; every other pixel has the given colour.
        image.setPixel(0, 0, SkinImages::SkinTransparentColor);
        const QString png = file + QLatin1Char('-') + name + QStringLiteral(".png");
        EXPECT_TRUE(image.save(dir.filePath(png)));
        // The alias is the name the loader looks the entry up by; the path is relative, and rcc
        // resolves it against the .qrc file's folder, where the PNG was saved.
        qrc.write(QStringLiteral("<file alias=\"%1\">%2</file>\n").arg(name, png).toUtf8());
    }
    qrc.write("</qresource></RCC>\n");
    qrc.close();
    const QString rcc = dir.filePath(file + QStringLiteral(".rcc"));
    QProcess packer;
    // --binary writes a resource file that can be registered at run time rather than compiled into
    // a program.
    packer.start(QStringLiteral(VANTREL_RCC),
                 {QStringLiteral("--binary"), QStringLiteral("-o"), rcc, qrc.fileName()});
    // Waits up to 60 seconds for rcc.
    EXPECT_TRUE(packer.waitForFinished(60000));
    // On failure the message carries rcc's error output.
    EXPECT_EQ(packer.exitCode(), 0) << packer.readAllStandardError().toStdString();
    return rcc;
}

} // namespace

TEST(TSkinBitmaps, DefaultSkinHoldsEveryEntryInAUsableShape)
{
    TSkinBitmaps skin;
    ASSERT_TRUE(skin.LoadSkinFile(QStringLiteral(VANTREL_SKIN_FILE)));
    for (int i = 0; i < TSkinBitmaps::Count; ++i)
    {
        const QImage &image = skin.Bitmap(i);
        ASSERT_FALSE(image.isNull()) << TSkinBitmaps::Names[static_cast<size_t>(i)];
        EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        // No pixel may still equal the key colour; one left over would mean the key was not turned
        // transparent.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_NE(image.pixel(x, y), SkinImages::SkinTransparentColor)
                    << TSkinBitmaps::Names[static_cast<size_t>(i)];
    }
    EXPECT_FALSE(skin.RotateCursorImage().isNull());

    // Looks an entry up by name, as the windows do.
    const auto size = [&](const char *name) { return skin.Bitmap(QString::fromLatin1(name)).size(); };
    // Strips are two frames wide.
    for (const char *strip :
         {"showHide", "showHidePlots", "pointer", "smallPointer", "bigPointer", "clipping", "startStop",
          "thumb", "smallThumb", "button", "tab", "switch", "cut", "sRadio"})
        EXPECT_EQ(size(strip).width() % 2, 0) << strip;
    // Pointers run inside their faces.
    const struct
    {
        const char *face, *pointer;
    } knobs[] = {{"knob", "pointer"},          {"smallKnob", "smallPointer"}, {"doubleKnob", "bigPointer"},
                 {"coarseKnob", "bigPointer"}, {"spin", "smallPointer"},      {"knob4", "pointer"}};
    // For each face, half the height difference minus one must stay positive: a 50-high face with
    // a 46-high pointer gives 4 / 2 - 1 = 1.
    for (const auto &k : knobs)
        EXPECT_GT((size(k.face).height() - size(k.pointer).height()) / 2 - 1, 0) << k.face;
    // Rulers are long enough to be cut, panels big enough to be laid out.
    EXPECT_GT(size("ruler").height(), 12);
    EXPECT_GT(size("smallRuler").height(), 12);
    EXPECT_GT(size("rulerH").width(), 12);
    for (const char *panel : {"panel", "panelTab"})
        EXPECT_TRUE(size(panel).width() >= 21 && size(panel).height() >= 21) << panel;
    // Sizes the windows rely on.
    EXPECT_EQ(size("title").height(), 21);
    EXPECT_EQ(size("clipping"), QSize(32, 16));
    EXPECT_EQ(size("button"), QSize(62, 17));
}

TEST(TSkinBitmaps, MissingEntryStaysEmptyAndASecondLoadReplaces)
{
    TempFolder folder;
    // Skin a lacks spin and is filled with (10, 20, 30); skin b has every entry in (40, 50, 60).
    const QString withoutSpin =
        PackSkin(folder, QStringLiteral("a"), qRgb(10, 20, 30), {QStringLiteral("spin")});
    const QString full = PackSkin(folder, QStringLiteral("b"), qRgb(40, 50, 60), {});
    TSkinBitmaps skin;
    ASSERT_TRUE(skin.LoadSkinFile(withoutSpin));
    // An entry the file lacks stays null after a first load.
    EXPECT_TRUE(skin.Bitmap(u"spin").isNull());
    EXPECT_EQ(skin.Bitmap(u"knob").pixel(3, 3), qRgb(10, 20, 30));
    // The key pixel becomes 0: alpha and colour both zero.
    EXPECT_EQ(skin.Bitmap(u"knob").pixel(0, 0), 0u); // the skin's transparent colour
    ASSERT_TRUE(skin.LoadSkinFile(full));
    // The full skin replaces every entry.
    for (int i = 0; i < TSkinBitmaps::Count; ++i)
        EXPECT_EQ(skin.Bitmap(i).pixel(3, 3), qRgb(40, 50, 60)) << i;
    // Reloading skin a replaces only the entries it holds.
    ASSERT_TRUE(skin.LoadSkinFile(withoutSpin));
    EXPECT_EQ(skin.Bitmap(u"spin").pixel(3, 3), qRgb(40, 50, 60)); // kept from the last load
    EXPECT_EQ(skin.Bitmap(u"knob").pixel(3, 3), qRgb(10, 20, 30));
}

TEST(TSkinBitmaps, UnreadableSkinFilesFailAndChangeNothing)
{
    TempFolder folder;
    // The entry named rotate is left out; loading this skin must fail.
    const QString noCursor = PackSkin(folder, QStringLiteral("c"), qRgb(1, 2, 3), {QStringLiteral("rotate")});
    QFile junk(QString::fromStdString((folder / "junk.rcc").string()));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Text that is not a resource file.
    junk.write("qres but not really a resource file");
    junk.close();
    TSkinBitmaps skin;
    // A file that does not exist.
    EXPECT_FALSE(skin.LoadSkinFile(QString::fromStdString((folder / "none.rcc").string())));
    EXPECT_FALSE(skin.LoadSkinFile(junk.fileName()));
    EXPECT_FALSE(skin.LoadSkinFile(noCursor));
    // After three failed loads nothing was taken from any of them.
    EXPECT_TRUE(skin.Bitmap(u"knob").isNull());
    // An unknown name gives a null image rather than failing.
    EXPECT_TRUE(skin.Bitmap(u"no such entry").isNull());
    // IndexOf gives each name's fixed position in the Names list.
    EXPECT_EQ(TSkinBitmaps::IndexOf(u"midButton"), 81);
    EXPECT_EQ(TSkinBitmaps::IndexOf(u"knob2"), 9);
}

TEST(TSkinBitmaps, LoadSkinLooksBesideTheProgram)
{
    TempFolder folder;
    // LoadSkin is expected to find NAME.rcc in a skins folder; here that folder is made inside the
    // temporary one.
    std::filesystem::create_directories(folder / "skins");
    std::filesystem::copy_file(VANTREL_SKIN_FILE, folder / "skins" / "default_skin.rcc");
    // Points LoadSkin at the temporary folder.
    qputenv("VANTREL418_HOME", QByteArray::fromStdString(folder.Path().string()));
    TSkinBitmaps skin;
    const bool loaded = skin.LoadSkin(QStringLiteral("default_skin"));
    const bool other = skin.LoadSkin(QStringLiteral("other_skin"));
    // Cleared before the checks, so the variable does not reach later tests whatever they report.
    qunsetenv("VANTREL418_HOME");
    EXPECT_TRUE(loaded);
    // other_skin.rcc was never copied, so this load fails.
    EXPECT_FALSE(other);
    EXPECT_FALSE(skin.Bitmap(u"panel").isNull());
    // The rotate cursor is built from a picture, not a standard shape.
    EXPECT_EQ(skin.RotateCursor().shape(), Qt::BitmapCursor);
}
