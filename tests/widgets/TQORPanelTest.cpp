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

// A mouse event at a screen position, wherever the widget's window has moved meanwhile.
void SendAt(QWidget *w, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, w->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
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

// Every press runs the form's handler first; only a left press dragged past the platform's drag
// distance moves the window, from where the press was; a right or middle press never does, and
// neither does a left press that stays within the distance (a click, a double click).
TEST(TQORPanel, OnlyALeftDragPastTheDragDistanceMovesTheWindow)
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
    const int distance = QApplication::startDragDistance();
    ASSERT_GT(distance, 1);
    const QPoint press(50, 30);
    struct Drag
    {
        const char *title;
        Qt::MouseButton button;
        QPoint to;
        QPoint moved;
    };
    const Drag drags[] = {
        {"right press and move", Qt::RightButton, press + QPoint(30, 20), {}},
        {"middle press and move", Qt::MiddleButton, press + QPoint(-30, 40), {}},
        {"left, within the distance", Qt::LeftButton, press + QPoint(distance - 1, 0), {}},
        {"left, past the distance", Qt::LeftButton, press + QPoint(30, 20), {30, 20}},
    };
    for (const Drag &d : drags)
    {
        seen.clear();
        const QPoint start = window.pos();
        const QPoint origin = inner->mapToGlobal(QPoint(0, 0));
        Press(inner, press, d.button);
        ASSERT_EQ(seen.size(), 1u) << d.title;
        EXPECT_EQ(seen[0], start) << d.title;
        // The pointer goes on with the button held, then lets go.
        SendAt(inner, QEvent::MouseMove, origin + press + (d.to - press) / 2, Qt::NoButton, d.button);
        SendAt(inner, QEvent::MouseMove, origin + d.to, Qt::NoButton, d.button);
        SendAt(inner, QEvent::MouseButtonRelease, origin + d.to, d.button, Qt::NoButton);
        EXPECT_EQ(window.pos(), start + d.moved) << d.title;
        // After the release the pointer moves freely.
        SendAt(inner, QEvent::MouseMove, origin + d.to + QPoint(20, 20), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(window.pos(), start + d.moved) << d.title;
    }

    // A press on a lamp on the panel moves nothing.
    const QPoint start = window.pos();
    Press(led, QPoint(3, 3));
    Move(led, QPoint(40, 40));
    Release(led, QPoint(40, 40));
    EXPECT_EQ(window.pos(), start);

    // With DragParent false a press runs the handler only.
    seen.clear();
    inner->SetDragParent(false);
    Press(inner, press);
    Move(inner, press + QPoint(40, 0));
    Release(inner, press + QPoint(40, 0));
    EXPECT_EQ(window.pos(), start);
    EXPECT_EQ(seen.size(), 1u);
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
