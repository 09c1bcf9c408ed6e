#include "widgets/TSpeedButton.h"

#include "tests/widgets/InputEvents.h"

#include <QIcon>
#include <QPainter>
#include <gtest/gtest.h>

using namespace InputEvents;

namespace
{

// A white 8 x 8 glyph in the middle of a transparent 16 x 16 one.
QIcon Glyph()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(4, 4, 8, 8, Qt::white);
    return QIcon(QPixmap::fromImage(image));
}

// The light text of the tool windows' dark panels.
void OnDarkPanel(QWidget &widget)
{
    QPalette panel = widget.palette();
    panel.setColor(QPalette::WindowText, QColor(0xC8, 0xCE, 0xD4));
    widget.setPalette(panel);
}

// A speed button of the transport row (20 x 20, glyph only) on a dark panel or in a dialog.
struct Button
{
    TSpeedButton button;

    explicit Button(bool darkPanel, bool checkable = true)
    {
        if (darkPanel)
            OnDarkPanel(button);
        button.resize(20, 20);
        button.setIconSize(QSize(16, 16));
        button.setIcon(Glyph());
        button.setCheckable(checkable);
    }

    QImage Paint() { return button.grab().toImage(); }
};

QRgb FacePixel(const QImage &image) { return image.pixel(4, 10); }   // beside the glyph, inside the edges
QRgb GlyphPixel(const QImage &image) { return image.pixel(10, 10); } // on the glyph (it moves a pixel when down)

} // namespace

TEST(TSpeedButton, DownCheckedAndPressedLookAlikeAndDifferFromUp)
{
    for (bool dark : {true, false})
    {
        SCOPED_TRACE(dark);
        Button b(dark);
        const QImage up = b.Paint();
        const TSpeedButton::Scheme colours = b.button.Colours();
        EXPECT_EQ(QColor(FacePixel(up)), colours.upFace);
        b.button.setChecked(true);
        const QImage checked = b.Paint();
        EXPECT_EQ(QColor(FacePixel(checked)), colours.downFace);
        EXPECT_EQ(QColor(checked.pixel(0, 0)), colours.downFrame); // the frame around a down button
        EXPECT_EQ(QColor(checked.pixel(19, 19)), colours.downFrame);
        // Well apart in brightness, not a shade the eye may miss.
        EXPECT_GT(std::abs(qGray(FacePixel(checked)) - qGray(FacePixel(up))), 40);

        // A plain button held down by the mouse looks as a checked one.
        Button plain(dark, false);
        Press(&plain.button, QPoint(10, 10));
        ASSERT_TRUE(plain.button.isDown());
        EXPECT_EQ(plain.Paint(), checked);
        Release(&plain.button, QPoint(10, 10));
        EXPECT_EQ(plain.Paint(), up);
    }
}

TEST(TSpeedButton, DisabledGreysItsGlyphAndCaption)
{
    Button b(true);
    const QRgb lit = GlyphPixel(b.Paint());
    EXPECT_EQ(lit, qRgb(255, 255, 255));
    b.button.setEnabled(false);
    const QImage disabled = b.Paint();
    const QRgb grey = GlyphPixel(disabled);
    // A dim grey, faded into the dark face: no colour of its own.
    EXPECT_LE(std::abs(qRed(grey) - qBlue(grey)), 8);
    EXPECT_LT(qGray(grey), 140);
    EXPECT_EQ(QColor(FacePixel(disabled)), b.button.Colours().disabledFace);

    // A lane button: caption under the glyph, grey once disabled.
    TSpeedButton lane;
    OnDarkPanel(lane);
    lane.resize(67, 32);
    lane.setIconSize(QSize(16, 16));
    lane.setIcon(Glyph());
    lane.setText("Source 1");
    lane.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const auto brightest = [&]
    {
        const QImage image = lane.grab().toImage();
        int most = 0;
        for (int y = 18; y < 31; ++y) // the caption's rows
            for (int x = 2; x < 65; ++x)
                most = std::max(most, qGray(image.pixel(x, y)));
        return most;
    };
    EXPECT_GT(brightest(), 180);
    lane.setEnabled(false);
    EXPECT_LT(brightest(), 130);
}
