#include "widgets/TQORPanel.h"

#include "tests/widgets/InputEvents.h"
#include "widgets/TQOREdit.h"
#include "widgets/TQORLed.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace InputEvents;

namespace
{

// A wallpaper whose pixels tell where they came from: red = x, green = y, blue = 200.
QImage Wallpaper(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x, y, 200));
    return image;
}

QPoint Source(const QImage &image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return QPoint(qRed(p), qGreen(p));
}

} // namespace

TEST(TQORPanel, NineSliceWithAllEdges)
{
    const QImage image = TQORPanel::DrawWallpaper(Wallpaper(30, 30), QSize(100, 50), psPanel,
                                                  peLeft | peTop | peRight | peBottom);
    ASSERT_EQ(image.size(), QSize(100, 50));
    const struct
    {
        int x, y;
        QPoint from;
    } samples[] = {
        {0, 0, {0, 0}},     {99, 0, {29, 0}},   {0, 49, {0, 29}},   {99, 49, {29, 29}}, // corners
        {15, 3, {15, 3}},   {37, 3, {17, 3}},   {37, 46, {17, 26}},                     // top, bottom
        {4, 22, {4, 12}},   {96, 22, {26, 12}},                                         // left, right
        {25, 25, {15, 15}}, {53, 31, {13, 11}},                                         // centre tiles
    };
    for (const auto &s : samples)
        EXPECT_EQ(Source(image, s.x, s.y), s.from) << s.x << "," << s.y;
}

TEST(TQORPanel, LeftOutEdgeIsCoveredByTheCentre)
{
    const QImage image =
        TQORPanel::DrawWallpaper(Wallpaper(30, 30), QSize(100, 50), psPanel, peTop | peRight | peBottom);
    EXPECT_EQ(Source(image, 4, 22), QPoint(14, 12));
    EXPECT_EQ(Source(image, 4, 3), QPoint(14, 3)); // the top strip runs to the left end
}

TEST(TQORPanel, TitleBarColumns)
{
    const QImage image = TQORPanel::DrawWallpaper(Wallpaper(30, 21), QSize(200, 30), psTitleBar, {});
    EXPECT_EQ(Source(image, 9, 5), QPoint(9, 5));
    EXPECT_EQ(Source(image, 10, 5), QPoint(10, 5));
    EXPECT_EQ(Source(image, 189, 5), QPoint(19, 5));
    EXPECT_EQ(Source(image, 190, 5), QPoint(20, 5));
    EXPECT_EQ(Source(image, 199, 20), QPoint(29, 20));
    EXPECT_EQ(qAlpha(image.pixel(100, 25)), 0); // rows below the wallpaper stay empty
}

TEST(TQORPanel, WallpapersTooSmallOrEmptyDrawNothing)
{
    for (int size : {3, 4, 12, 20})
    {
        const QImage image = TQORPanel::DrawWallpaper(Wallpaper(size, size), QSize(60, 60), psPanel, peTop);
        EXPECT_EQ(qAlpha(image.pixel(30, 30)), 0) << size;
    }
    EXPECT_EQ(qAlpha(TQORPanel::DrawWallpaper(Wallpaper(3, 21), QSize(60, 21), psTitleBar, {}).pixel(1, 1)),
              0);
    EXPECT_TRUE(TQORPanel::DrawWallpaper(QImage(), QSize(60, 60), psPanel, peTop).isNull());

    TQORPanel panel;
    panel.resize(60, 60);
    panel.SetPanelStyle(psPanel);
    const QImage before = panel.grab().toImage();
    panel.SetWallpaperBitmap(QImage());
    EXPECT_EQ(panel.grab().toImage(), before);
}

TEST(TQORPanel, PaintFollowsSizeAndEdges)
{
    TQORPanel panel;
    panel.resize(100, 50);
    panel.SetPanelStyle(psPanel);
    panel.SetWallpaperBitmap(Wallpaper(30, 30));
    panel.SetPanelEdges(peLeft | peTop | peRight | peBottom);
    EXPECT_EQ(Source(panel.grab().toImage(), 4, 22), QPoint(4, 12));
    panel.SetPanelEdges(peTop);
    EXPECT_EQ(Source(panel.grab().toImage(), 4, 22), QPoint(14, 12));
    panel.resize(120, 60);
    EXPECT_EQ(Source(panel.grab().toImage(), 119, 3), QPoint(19, 3));
}

TEST(TQORPanel, PressOnTheFreeAreaRunsTheHandlerThenMovesTheWindow)
{
    QWidget window;
    window.setGeometry(100, 100, 200, 150);
    auto *body = new TQORPanel(&window);
    body->setGeometry(0, 0, 200, 150);
    auto *inner = new TQORPanel(body);
    inner->setGeometry(10, 10, 100, 60);
    auto *led = new TQORLed(inner);
    led->setGeometry(5, 5, 16, 16);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    std::vector<QPoint> seen; // window position each time the form's handler runs
    QObject::connect(inner, &TQORPanel::OnMouseDown,
                     [&](TQORPanel *, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
                     { seen.push_back(window.pos()); });
    EXPECT_EQ(inner->DragTarget(), &window);
    const QPoint start = window.pos();
    Press(inner, QPoint(50, 30), Qt::RightButton);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], start);
    Move(inner, QPoint(80, 50), Qt::RightButton);
    Release(inner, QPoint(80, 50), Qt::RightButton);
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));

    // A press on a lamp on the panel moves nothing.
    Press(led, QPoint(3, 3));
    Move(led, QPoint(40, 40));
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));

    // Disabled panels and DragParent false run the handler only.
    inner->SetDragParent(false);
    Press(inner, QPoint(50, 30));
    Move(inner, QPoint(90, 30));
    Release(inner, QPoint(90, 30));
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));
    EXPECT_EQ(seen.size(), 2u);
}

TEST(TQOREdit, AlignmentKeepsTheText)
{
    TQOREdit edit;
    edit.setText(QStringLiteral("12.5"));
    EXPECT_TRUE(edit.alignment() & Qt::AlignLeft);
    edit.SetAlignment(taCenter);
    EXPECT_TRUE(edit.alignment() & Qt::AlignHCenter);
    edit.SetAlignment(taRightJustify);
    EXPECT_TRUE(edit.alignment() & Qt::AlignRight);
    EXPECT_EQ(edit.text(), QStringLiteral("12.5"));
}
