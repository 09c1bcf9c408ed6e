/*
 * Renders two review pictures of the skin. ContactSheet lays every skin bitmap and the rotate
 * cursor out in flowing rows, each zoomed three times on a checkerboard with its name and size.
 * ControlSheet takes the sample rows from Rows, which ends by calling AddKit2Rows; Photograph
 * builds each Sample's controls on a skinned panel in a frameless window, shows it, sets or clears
 * focus, runs the sample's last step and grabs it, and the shots are flowed into rows under
 * headings. The build lambdas hold the skin by reference, so the TSkinBitmaps must outlive the
 * rows, as it does within ControlSheet.
 */
#include "tools/skin/ReviewSheets.h"

#include "shell/TSkinBitmaps.h"
#include "tools/skin/ResponseCurves.h"
#include "widgets/TQORCPUMonitor.h"
#include "widgets/TQORDoubleKnob.h"
#include "widgets/TQOREdit.h"
#include "widgets/TQOREqualizerPlot.h"
#include "widgets/TQORFineKnob.h"
#include "widgets/TQORFrequencyResponsePlot.h"
#include "widgets/TQORImpulseResponsePlot.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORLed.h"
#include "widgets/TQORMeter.h"
#include "widgets/TQORMeterScale.h"
#include "widgets/TQORPanel.h"
#include "widgets/TQORSequenceRecorder.h"
#include "widgets/TQORSlider.h"
#include "widgets/TQORSwitch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace ReviewSheets
{
namespace
{

// The sheets' background; Text and TextDim colour the headings and the captions.
const QColor SheetGround(0x16, 0x17, 0x1A);
const QColor Text(0xE6, 0xE8, 0xEA);
const QColor TextDim(0x8C, 0x92, 0x9A);

// Every photographed window gets this dark palette. Base and Text are the roles Qt line edits
// paint with, and the read-outs are line edits, so they come out amber on near-black; the Disabled
// ButtonText entry dims captions of disabled buttons.
QPalette DarkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2A, 0x2D, 0x32));
    palette.setColor(QPalette::WindowText, Text);
    palette.setColor(QPalette::ButtonText, Text);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, TextDim);
    palette.setColor(QPalette::Base, QColor(0x10, 0x11, 0x13));
    palette.setColor(QPalette::Text, QColor(0xF0, 0xC0, 0x70));
    palette.setColor(QPalette::Light, QColor(0x55, 0x5A, 0x62));
    palette.setColor(QPalette::Dark, QColor(0x10, 0x11, 0x13));
    return palette;
}

// One family throughout, so the QFontMetrics used for layout match the text drawn.
QFont SheetFont(int points, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"), points);
    font.setBold(bold);
    return font;
}

// ---- contact sheet ------------------------------------------------------------------------

QImage Checker(QSize size)
{
    // Filled square by square, so every pixel is covered; squares reaching past the edge are
    // clipped.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    // Each 6-pixel square alternates by (x + y) / 6: the square at (6, 0) gives 1, the darker
    // shade, and the one at (6, 6) gives 2, the lighter.
    for (int y = 0; y < size.height(); y += 6)
        for (int x = 0; x < size.width(); x += 6)
            p.fillRect(QRect(x, y, 6, 6),
                       ((x + y) / 6) % 2 ? QColor(0x24, 0x26, 0x2A) : QColor(0x2C, 0x2F, 0x33));
    return image;
}

} // namespace

// Two passes: cells are measured and placed first, because the sheet's height is known only once
// the last row is placed, and painted afterwards.
QImage ContactSheet(const TSkinBitmaps &skin)
{
    constexpr int SheetWidth = 1500;
    constexpr int Zoom = 3;
    constexpr int Pad = 12;
    struct Cell
    {
        QString name;
        QImage image;
        QRect box;
    };
    std::vector<Cell> cells;
    // One cell per indexed bitmap in Names order; the box is filled in by the flow below.
    for (int i = 0; i < TSkinBitmaps::Count; ++i)
        cells.push_back(
            {QString::fromLatin1(TSkinBitmaps::Names[static_cast<size_t>(i)].data()), skin.Bitmap(i), {}});
    // The cursor picture comes last, after the Count bitmaps.
    cells.push_back({QStringLiteral("rotate (cursor)"), skin.RotateCursorImage(), {}});

    // Flow the cells into rows.
    const QFontMetrics metrics(SheetFont(9));
    // Rows start at 56, below the title drawn at baseline 30.
    int x = Pad, y = 56, rowHeight = 0;
    for (auto &cell : cells)
    {
        // A missing bitmap still gets a 48 x 48 space, so its cell keeps a usual size.
        const QSize zoomed = cell.image.isNull() ? QSize(48, 48) : cell.image.size() * Zoom;
        // A cell is as wide as the widest of zoomed image, name and 90, plus 2: a 16 x 16 bitmap
        // zooms to 48 and, with a short name, takes 92.
        const int w = std::max({zoomed.width(), metrics.horizontalAdvance(cell.name), 90}) + 2;
        // Height holds the zoomed image, two text lines for name and size, and 8 pixels of
        // spacing.
        const int h = zoomed.height() + 2 * metrics.height() + 8;
        // A cell that would pass the right padding starts a new row, placed below the tallest cell
        // of the row just ended.
        if (x + w > SheetWidth - Pad)
        {
            x = Pad;
            y += rowHeight + Pad;
            rowHeight = 0;
        }
        cell.box = QRect(x, y, w, h);
        x += w + Pad;
        rowHeight = std::max(rowHeight, h);
    }
    // The height follows from where the last row was placed.
    QImage sheet(SheetWidth, y + rowHeight + Pad, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(SheetGround);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(SheetFont(14, true));
    p.setPen(Text);
    // The title states the number of bitmaps and the zoom factor.
    p.drawText(QPoint(Pad, 30),
               QStringLiteral("Default skin: %1 bitmaps and the cursor, shown %2\u00D7 on a checkerboard")
                   .arg(TSkinBitmaps::Count)
                   .arg(Zoom));
    for (const auto &cell : cells)
    {
        p.setFont(SheetFont(9, true));
        p.setPen(Text);
        p.drawText(QPoint(cell.box.left(), cell.box.top() + metrics.ascent()), cell.name);
        p.setFont(SheetFont(9));
        p.setPen(TextDim);
        const QString size =
            cell.image.isNull()
                ? QStringLiteral("missing")
                : QStringLiteral("%1 \u00D7 %2").arg(cell.image.width()).arg(cell.image.height());
        p.drawText(QPoint(cell.box.left(), cell.box.top() + metrics.height() + metrics.ascent()), size);
        // The image starts below both text lines plus 6, within the 8 reserved in the cell's
        // height.
        const QPoint at(cell.box.left(), cell.box.top() + 2 * metrics.height() + 6);
        // Missing bitmaps show only their name and the word missing.
        if (cell.image.isNull())
            continue;
        const QSize zoomed = cell.image.size() * Zoom;
        // The checkerboard behind the image shows which pixels are transparent.
        p.drawImage(at, Checker(zoomed));
        // Without the smooth transform hint QPainter scales by nearest neighbour, so each skin
        // pixel becomes a sharp 3 x 3 block.
        p.drawImage(QRect(at, zoomed), cell.image);
    }
    return sheet;
}

namespace
{

// ---- control sheet ------------------------------------------------------------------------

// One photographed sample: a window with a panel body holding controls.
struct Sample
{
    // Printed under the photograph and measured for the row flow.
    QString caption;
    // The size of the window and of the panel body filling it.
    QSize size;
    // Builds the controls on the body; returns the control to focus (or none) and may return a
    // last step to run right before the picture is taken.
    std::function<QWidget *(TQORPanel *body, std::function<void()> &beforeShot)> build;
};

struct Row
{
    // Printed as a heading above the row's samples.
    QString title;
    std::vector<Sample> samples;
};

// The window lives only for this call: the unique_ptr deletes it on return, and Qt's parent
// ownership deletes the body and every control build created on it.
QImage Photograph(const TSkinBitmaps &skin, const Sample &sample)
{
    auto window = std::make_unique<QWidget>();
    window->setPalette(DarkPalette());
    window->setWindowFlags(Qt::FramelessWindowHint);
    window->resize(sample.size);
    // The body covers the whole window, with all four edges and the panel wallpaper.
    auto *body = new TQORPanel(window.get());
    body->setGeometry(0, 0, sample.size.width(), sample.size.height());
    body->SetPanelStyle(psPanel);
    body->SetPanelEdges(peLeft | peTop | peRight | peBottom);
    body->SetWallpaperBitmap(skin.Bitmap(u"panel"));
    body->Loaded();
    std::function<void()> beforeShot;
    // Controls are built before the window is shown, so the first paint already holds them.
    QWidget *focus = sample.build(body, beforeShot);
    // Shown, activated and given one event pass, so the focus changes below act in an active
    // window.
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
    // A sample that names a control focuses it; otherwise any focus Qt gave on showing is cleared,
    // so only samples asking for focus show a focused control.
    if (focus != nullptr)
        focus->setFocus(Qt::OtherFocusReason);
    else if (QWidget *given = window->focusWidget())
        given->clearFocus();
    // A second pass lets the focus change take effect before the last step and the grab.
    QApplication::processEvents();
    // The last step runs after showing and focus, so its simulated presses and keys act on the
    // finished window.
    if (beforeShot)
        beforeShot();
    // Renders the window as it is at this moment.
    return window->grab().toImage();
}

// The knob, switch, fader and double knob helpers share one order: geometry and properties, then
// Loaded, then skin bitmaps, then the value; the read-out, if any, is associated before Loaded.
TQORKnob *MakeKnob(TQORPanel *body, const TSkinBitmaps &skin, const char *face, const char *pointer, QRect at,
                   int position, QLineEdit *edit = nullptr)
{
    auto *knob = new TQORKnob(body);
    knob->setGeometry(at);
    knob->SetAssociate(edit);
    knob->Loaded();
    knob->SetKnobBitmap(skin.Bitmap(QString::fromLatin1(face)));
    knob->SetPointerBitmap(skin.Bitmap(QString::fromLatin1(pointer)));
    knob->SetPosition(position);
    return knob;
}

// A knob's read-out: centred, frameless, in small monospaced digits, coloured by the dark palette.
TQOREdit *MakeReadout(TQORPanel *body, QRect at)
{
    auto *edit = new TQOREdit(body);
    edit->setGeometry(at);
    edit->SetAlignment(taCenter);
    edit->setFrame(false);
    QFont font(QStringLiteral("DejaVu Sans Mono"), 8);
    edit->setFont(font);
    return edit;
}

// The state is set last, after the bitmap; the caption may be empty.
TQORSwitch *MakeSwitch(TQORPanel *body, const TSkinBitmaps &skin, const char *name, QRect at, bool on,
                       const QString &caption = QString())
{
    auto *sw = new TQORSwitch(body);
    sw->setGeometry(at);
    sw->SetCaption(caption);
    sw->Loaded();
    sw->SetSwitchBitmap(skin.Bitmap(QString::fromLatin1(name)));
    sw->SetStateOn(on);
    return sw;
}

// A fader from -720 at the bottom to 0 at the top, with a position hint and a dB label; small
// picks the smaller thumb and ruler.
TQORSlider *MakeFader(TQORPanel *body, const TSkinBitmaps &skin, QRect at, int position, bool small = false)
{
    auto *slider = new TQORSlider(body);
    slider->setGeometry(at);
    slider->SetMin(-720);
    slider->SetMax(0);
    slider->SetShowPositionHint(true);
    slider->SetLabel(QStringLiteral(" dB"));
    slider->Loaded();
    slider->SetThumbBitmap(skin.Bitmap(small ? u"smallThumb" : u"thumb"));
    slider->SetRulerBitmap(skin.Bitmap(small ? u"smallRuler" : u"ruler"));
    slider->SetPosition(position);
    return slider;
}

QLabel *MakeLabel(QWidget *parent, const QString &text, QRect at, Qt::Alignment align = Qt::AlignCenter)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(at);
    label->setAlignment(align);
    return label;
}

// A mouse event sent straight to a control (the review windows are never really clicked).
void SendMouse(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The local point and its global position are both given, so handlers reading either agree;
    // sendEvent delivers at once, so the control has changed before the grab.
    QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TQORDoubleKnob *MakeDoubleKnob(TQORPanel *body, const TSkinBitmaps &skin, QRect at, int p1, int p2)
{
    auto *knob = new TQORDoubleKnob(body);
    knob->setGeometry(at);
    knob->SetPen(QPen(QColor(0x80, 0x80, 0x80), 2));
    knob->Loaded();
    knob->SetDoubleKnobBitmap(skin.Bitmap(u"doubleKnob"));
    knob->SetPointerBitmap(skin.Bitmap(u"bigPointer"));
    // Values are set last, as floats.
    knob->SetValues(static_cast<float>(p1), static_cast<float>(p2));
    return knob;
}

// The mixer strips' delay knob: 0..300 ms in 0.01 ms steps, with its read-out.
TQORFineKnob *MakeDelayKnob(TQORPanel *body, const TSkinBitmaps &skin, QRect at, float ms)
{
    // The read-out sits 4 pixels below the knob and 2 pixels in from each side; it is made first
    // so the knob can be associated with it.
    auto *edit = MakeReadout(body, QRect(at.left() + 2, at.bottom() + 4, at.width() - 4, 16));
    auto *knob = new TQORFineKnob(body);
    knob->setGeometry(at);
    knob->SetFineBorderWidth(16);
    knob->SetCoarseMax(299);
    knob->SetFineSteps(100);
    // The shown value runs 0 to 300 with two decimals.
    knob->SetValueMin(0);
    knob->SetValueMax(300);
    knob->SetValuePrecision(2);
    knob->SetAssociate(edit);
    knob->Loaded();
    knob->SetKnobBitmap(skin.Bitmap(u"coarseKnob"));
    knob->SetCoarsePointerBitmap(skin.Bitmap(u"bigPointer"));
    knob->SetFinePointerBitmap(skin.Bitmap(u"pointer"));
    knob->SetValue(ms);
    return knob;
}

// The equaliser window's plot of one channel: a low shelf, a cut in the mids and a presence lift,
// evaluated at the plot's columns along its label grid (62 Hz .. 16 kHz, two octaves apart).
void DrawEqualizerCurve(TQOREqualizerPlot *plot)
{
    // One value per plot column.
    const int columns = plot->GetPlotWidth();
    // Pixels per label step: the plot area width over the number of labels plus 0.16.
    const double spacing = (plot->PlotAreaWidth()) / (plot->LabelsX().size() + 0.16);
    std::vector<float> freqs;
    for (int i = 0; i < columns; ++i)
        freqs.push_back(static_cast<float>(62.5 * std::pow(4.0, (i + 1 - spacing) / spacing)));
    using namespace ResponseCurves;
    // The four sections are in series, so MagnitudeDb adds their dB.
    const auto curve = MagnitudeDb(
        {LowShelf(120, 5.0), Peak(700, -7.5, 1.6), Peak(3500, 4.0, 2.2), HighShelf(12000, -3.0)}, freqs);
    // Drawn as curve 0, the one channel shown.
    plot->DrawCurve(curve, 0);
}

// A three-way crossover (fourth-order Linkwitz-Riley at 250 Hz and 3 kHz) with its sum, or a
// three-band equaliser with its sum and controllers, over the plot's present range.
void DrawResponseCurves(TQORFrequencyResponsePlot *plot, bool equaliser)
{
    using namespace ResponseCurves;
    // One frequency per column over the plot's current MinFreq..MaxFreq, so a redraw after zooming
    // covers the new range.
    const auto freqs = LogSpaced(plot->MinFreq(), plot->MaxFreq(), plot->GetPlotWidth());
    // Old curves are cleared, as this runs again on every zoom.
    plot->ClearCurves();
    std::vector<std::vector<float>> parts;
    if (equaliser)
    {
        // Each band is centre frequency, gain in dB and Q.
        const double bands[3][3] = {{90, 6, 0.9}, {800, -9, 2.0}, {5200, 4.5, 1.2}};
        for (int i = 0; i < 3; ++i)
        {
            parts.push_back(MagnitudeDb({Peak(bands[i][0], bands[i][1], bands[i][2])}, freqs));
            // Each band's controller gets the same frequency, gain and Q, so the handles match the
            // drawn bands.
            plot->SetController(i, static_cast<float>(bands[i][0]), static_cast<float>(bands[i][1]),
                                static_cast<float>(bands[i][2]), true);
        }
    }
    else
    {
        // A default section's magnitude at its own frequency equals q, about 0.707 or -3 dB, so
        // each pair of sections is about -6 dB at its crossover frequency.
        parts.push_back(MagnitudeDb({LowPass(250), LowPass(250)}, freqs));
        parts.push_back(MagnitudeDb({HighPass(250), HighPass(250), LowPass(3000), LowPass(3000)}, freqs));
        parts.push_back(MagnitudeDb({HighPass(3000), HighPass(3000)}, freqs));
    }
    std::vector<float> sum(freqs.size());
    for (size_t i = 0; i < freqs.size(); ++i)
    {
        // Equaliser bands act in series, so their dB add; crossover bands act side by side, so
        // each becomes a linear amplitude, they are summed and turned back into dB, floored at
        // 1e-9, that is -180 dB. At 250 Hz the low and mid bands are each about -6 dB, amplitude
        // 0.5, summing to about 1, that is 0 dB.
        double power = 0;
        for (const auto &part : parts)
            power += equaliser ? part[i] : std::pow(10.0, part[i] / 20.0);
        sum[i] = static_cast<float>(equaliser ? power : 20 * std::log10(std::max(power, 1e-9)));
    }
    // Curve slots: an equaliser's bands go to 0..2 and its sum to 3; a crossover's bands go to
    // 3..5 and its sum to 6, matching the pens MakeResponsePlot sets.
    const int first = equaliser ? 0 : 3;
    for (size_t i = 0; i < parts.size(); ++i)
        plot->DrawCurve(freqs, parts[i], first + static_cast<int>(i));
    plot->DrawCurve(freqs, sum, equaliser ? 3 : 6);
    // Applied once, after every curve has been given.
    plot->UpdateCurves();
}

TQORFrequencyResponsePlot *MakeResponsePlot(TQORPanel *body, QRect at, bool equaliser)
{
    auto *plot = new TQORFrequencyResponsePlot(body);
    plot->setGeometry(at);
    // Seven pen slots: red, green, blue twice, then (0x80, 0x80, 0); slots 3..5 are drawn two
    // pixels wide, as a crossover's bands.
    const QColor pens[7] = {
        Qt::red, Qt::green, Qt::blue, Qt::red, Qt::green, Qt::blue, QColor(0x80, 0x80, 0)};
    for (int i = 0; i < 7; ++i)
    {
        plot->SetLineColor(i, pens[i]);
        plot->SetLineWidth(i, i >= 3 && i < 6 ? 2 : 1);
    }
    if (equaliser)
    {
        // In an equaliser slot 3 holds the sum, so it takes the sum's width and colour.
        plot->SetLineWidth(3, 2);
        plot->SetLineColor(3, QColor(0x80, 0x80, 0));
        // A range of ±24 dB, room for the bands' +6 and -9 dB and their sum.
        plot->SetMindB(-24);
        plot->SetMaxdB(24);
        // One controller per band set in DrawResponseCurves.
        plot->AddControllers(3);
    }
    plot->SetComponentColor(QColor(0xC0, 0xC0, 0xC0));
    plot->SetTransparent(true);
    plot->Loaded();
    // The plot is the context, so the connection ends with it; each zoom moves the controllers to
    // the new axes and redraws every curve.
    QObject::connect(plot, &TQORFrequencyResponsePlot::OnZoomChange, plot,
                     [equaliser](TQORFrequencyResponsePlot *sender)
                     {
                         sender->ComputeControllersPositions();
                         DrawResponseCurves(sender, equaliser);
                     });
    // First drawing, at the initial range.
    DrawResponseCurves(plot, equaliser);
    return plot;
}

// The early reflections of a room as the virtual room window shows them: delays in samples and
// gains of the first image sources, from a fixed pseudo-random room.
void DrawReflections(TQORImpulseResponsePlot *plot)
{
    std::vector<float> delays, gains;
    // A fixed seed, so every run draws the same reflections.
    unsigned seed = 418;
    const auto next = [&seed]
    {
        // A linear congruential step, wrapping modulo the unsigned range.
        seed = seed * 1103515245u + 12345u;
        // Sixteen bits from bit 8 up, scaled to 0..1 inclusive.
        return static_cast<double>((seed >> 8) & 0xFFFF) / 65535.0;
    };
    for (int i = 0; i < 36; ++i)
    {
        // Distances from 2 to 30; raising to 0.8 lifts values below 1 (0.5 becomes about 0.57), so
        // more reflections fall far.
        const double distance = 2.0 + 28.0 * std::pow(next(), 0.8);
        // Delay in samples at 48000 per second: a distance of 10 gives 10 / 343 × 48000, about
        // 1399.
        delays.push_back(static_cast<float>(distance / 343.0 * 48000.0));
        // Gain is a random 0.35..1 divided by the distance, so far reflections come out weaker.
        gains.push_back(static_cast<float>((0.35 + 0.65 * next()) / distance));
    }
    plot->DrawPlot(delays, gains);
}

void AddKit2Rows(std::vector<Row> &rows, const TSkinBitmaps &skin)
{
    // Captured by reference in the build lambdas, so the skin must outlive the rows.
    const auto &s = skin;

    Row knobs{
        QStringLiteral("Double knobs (range; pointer 2 taken; hint while dragged; one position; disabled) "
                       "and fine knobs (delay 0..300 ms)"),
        {}};
    knobs.samples.push_back({QStringLiteral("double knob 0..100"),
                             {78, 72},
                             [&s](TQORPanel *body, std::function<void()> &) -> QWidget *
                             {
                                 MakeDoubleKnob(body, s, QRect(14, 11, 50, 50), 0, 100);
                                 return nullptr;
                             }});
    knobs.samples.push_back(
        {QStringLiteral("25..70, 2 taken"),
         {78, 72},
         [&s](TQORPanel *body, std::function<void()> &shot) -> QWidget *
         {
             auto *knob = MakeDoubleKnob(body, s, QRect(14, 11, 50, 50), 25, 70);
             // A click at (46, 20) inside the knob after the window is up, the step the caption
             // describes as taking pointer 2.
             shot = [knob]
             {
                 const QPoint at(46, 20);
                 SendMouse(knob, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
                 SendMouse(knob, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
             };
             return knob;
         }});
    knobs.samples.push_back(
        {QStringLiteral("hint while dragged"),
         {96, 72},
         [&s](TQORPanel *body, std::function<void()> &shot) -> QWidget *
         {
             auto *knob = MakeDoubleKnob(body, s, QRect(23, 11, 50, 50), 10, 60);
             // Exponential mode with base 10 and the exponent range below, so the sample shows the
             // hint of such a knob.
             knob->SetValueMode(vmExponential);
             knob->SetValueBase(10);
             knob->SetValueExponentMin(1.30103f);
             knob->SetValueExponentMax(4.30103f);
             knob->SetShowPositionHint(true);
             shot = [knob]
             {
                 // A press and a move with the button held but no release, so the picture is taken
                 // in mid-drag.
                 SendMouse(knob, QEvent::MouseButtonPress, QPoint(40, 12), Qt::LeftButton, Qt::LeftButton);
                 SendMouse(knob, QEvent::MouseMove, QPoint(46, 30), Qt::NoButton, Qt::LeftButton);
             };
             return knob;
         }});
    knobs.samples.push_back({QStringLiteral("one position"),
                             {78, 72},
                             [&s](TQORPanel *body, std::function<void()> &) -> QWidget *
                             {
                                 // Both values equal.
                                 MakeDoubleKnob(body, s, QRect(14, 11, 50, 50), 40, 40);
                                 return nullptr;
                             }});
    knobs.samples.push_back({QStringLiteral("disabled"),
                             {78, 72},
                             [&s](TQORPanel *body, std::function<void()> &) -> QWidget *
                             {
                                 MakeDoubleKnob(body, s, QRect(14, 11, 50, 50), 30, 80)->setEnabled(false);
                                 return nullptr;
                             }});
    struct FineSample
    {
        const char *caption;
        float ms;
        int focus; // 0 none, 1 coarse ring taken, 2 fine disc taken
        bool enabled;
    };
    const FineSample fines[] = {{"delay 12.50 ms", 12.5f, 0, true},
                                {"ring taken, 120.37 ms", 120.37f, 1, true},
                                {"disc taken, 299.99 ms", 300.0f, 2, true},
                                {"disabled", 60.0f, 0, false}};
    for (const auto &f : fines)
        knobs.samples.push_back(
            {QString::fromLatin1(f.caption),
             {96, 100},
             [&s, f](TQORPanel *body, std::function<void()> &shot) -> QWidget *
             {
                 auto *knob = MakeDelayKnob(body, s, QRect(13, 6, 70, 70), f.ms);
                 knob->setEnabled(f.enabled);
                 // Plain samples get neither focus nor a last step.
                 if (f.focus == 0)
                     return nullptr;
                 shot = [knob, f]
                 {
                     // The fine disc is pressed at the knob's centre; the coarse ring at (2, 35),
                     // near the left edge at mid height of the 70-pixel knob, within the 16-pixel
                     // border MakeDelayKnob sets.
                     const QPoint at = f.focus == 2 ? knob->Centre() : QPoint(2, 35);
                     SendMouse(knob, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
                     SendMouse(knob, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
                 };
                 // Returned, so Photograph focuses it as well.
                 return knob;
             }});
    rows.push_back(knobs);

    Row monitors{QStringLiteral("Load monitors: host CPU, DSP above the warning value, a failed sample"), {}};
    monitors.samples.push_back({QStringLiteral("monitor window body"),
                                {170, 82},
                                [](TQORPanel *body, std::function<void()> &) -> QWidget *
                                {
                                    // Usage -1 is the failed sample the row title names.
                                    const struct
                                    {
                                        const char *label;
                                        int usage;
                                    } bars[] = {{"CPU:", 23}, {"DSP:", 86}, {"CPU:", -1}};
                                    // Three label-and-bar pairs, 21 pixels apart.
                                    for (int i = 0; i < 3; ++i)
                                    {
                                        MakeLabel(body, QString::fromLatin1(bars[i].label),
                                                  QRect(12, 12 + i * 21, 40, 15),
                                                  Qt::AlignVCenter | Qt::AlignLeft);
                                        auto *monitor = new TQORCPUMonitor(body);
                                        monitor->setGeometry(56, 12 + i * 21, 100, 15);
                                        monitor->Loaded();
                                        // The usage is set after Loaded, as the other controls
                                        // take their values.
                                        monitor->SetUsage(bars[i].usage);
                                    }
                                    return nullptr;
                                }});
    rows.push_back(monitors);

    Row plots{QStringLiteral("Plots: equaliser (+-12 dB, zoomed +-24 dB); frequency response (crossover, "
                             "equaliser with controllers, zoomed by a click); early reflections"),
              {}};
    // The same plot without and with zoom.
    for (bool zoom : {false, true})
        plots.samples.push_back(
            {zoom ? QStringLiteral("equaliser plot, zoomed") : QStringLiteral("equaliser plot"),
             {320, 170},
             [zoom](TQORPanel *body, std::function<void()> &) -> QWidget *
             {
                 auto *plot = new TQOREqualizerPlot(body);
                 plot->setGeometry(10, 10, 300, 150);
                 plot->SetComponentColor(QColor(0xC0, 0xC0, 0xC0));
                 plot->SetTransparent(true);
                 // Zoom is set before Loaded.
                 plot->SetZoom(zoom);
                 plot->Loaded();
                 // Drawn after the geometry is set, since the curve's columns come from the plot's
                 // width.
                 DrawEqualizerCurve(plot);
                 return nullptr;
             }});
    plots.samples.push_back({QStringLiteral("crossover, -99..12 dB"),
                             {320, 170},
                             [](TQORPanel *body, std::function<void()> &) -> QWidget *
                             {
                                 MakeResponsePlot(body, QRect(10, 10, 300, 150), false);
                                 return nullptr;
                             }});
    plots.samples.push_back({QStringLiteral("equaliser, -24..24 dB, controllers"),
                             {320, 170},
                             [](TQORPanel *body, std::function<void()> &) -> QWidget *
                             {
                                 MakeResponsePlot(body, QRect(10, 10, 300, 150), true);
                                 return nullptr;
                             }});
    plots.samples.push_back({QStringLiteral("zoomed by a rubber band"),
                             {320, 170},
                             [](TQORPanel *body, std::function<void()> &shot) -> QWidget *
                             {
                                 auto *plot = MakeResponsePlot(body, QRect(10, 10, 300, 150), true);
                                 // A rubber band dragged from (left + 40, 20) to (left + 170, 110)
                                 // and released; when the plot emits OnZoomChange for it,
                                 // MakeResponsePlot's handler redraws at the new range.
                                 shot = [plot]
                                 {
                                     // PlotLeft shifts the points so they fall inside the plotting
                                     // area.
                                     const int left = plot->PlotLeft();
                                     SendMouse(plot, QEvent::MouseButtonPress, QPoint(left + 40, 20),
                                               Qt::LeftButton, Qt::LeftButton);
                                     SendMouse(plot, QEvent::MouseMove, QPoint(left + 170, 110), Qt::NoButton,
                                               Qt::LeftButton);
                                     SendMouse(plot, QEvent::MouseButtonRelease, QPoint(left + 170, 110),
                                               Qt::LeftButton, Qt::NoButton);
                                 };
                                 return nullptr;
                             }});
    plots.samples.push_back({QStringLiteral("early reflections 98 x 64"),
                             {118, 84},
                             [](TQORPanel *body, std::function<void()> &) -> QWidget *
                             {
                                 auto *plot = new TQORImpulseResponsePlot(body);
                                 plot->setGeometry(10, 10, 98, 64);
                                 plot->Loaded();
                                 DrawReflections(plot);
                                 return nullptr;
                             }});
    rows.push_back(plots);

    Row timeline{
        QStringLiteral("Trajectory timeline: lanes of source 1, source 2 and the listener with their "
                       "movement ranges and events, a selection, the play position"),
        {}};
    struct TimelineLook
    {
        const char *caption;
        QColor text, topBar, thumb, marker, ground, lines, objects[3], events;
    };
    // Two looks of the same content, differing only in colours.
    const TimelineLook looks[] = {
        {"as the trajectory editor's form sets it (60 s, 30 s shown)",
         Qt::black,
         QColor(0xC0, 0xC0, 0xC0),
         QColor(0x80, 0x80, 0x80),
         QColor(0, 0, 0x80),
         QColor(0xD4, 0xD0, 0xC8),
         Qt::black,
         {Qt::red, QColor(0, 0x80, 0), QColor(0x80, 0, 0x80)},
         QColor(0x80, 0, 0)},
        {"the same in graphite colours",
         QColor(0xE6, 0xE8, 0xEA),
         QColor(0x3A, 0x3E, 0x45),
         QColor(0x5A, 0x60, 0x68),
         QColor(0x62, 0xD8, 0xFF),
         QColor(0x16, 0x17, 0x1A),
         QColor(0xE8, 0xEA, 0xEC),
         {QColor(0xFF, 0xB3, 0x3C), QColor(0x62, 0xD8, 0xFF), QColor(0x62, 0xF0, 0x6C)},
         QColor(0xFF, 0x36, 0x2A)}};
    for (const auto &look : looks)
        timeline.samples.push_back({QString::fromLatin1(look.caption),
                                    {413, 185},
                                    [look](TQORPanel *body, std::function<void()> &) -> QWidget *
                                    {
                                        auto *sr = new TQORSequenceRecorder(body);
                                        sr->setGeometry(10, 8, 393, 169);
                                        QPalette palette = sr->palette();
                                        palette.setColor(QPalette::WindowText, look.text);
                                        sr->setPalette(palette);
                                        sr->SetTopBarColor(look.topBar);
                                        sr->SetThumbColor(look.thumb);
                                        sr->SetMarkerColor(look.marker);
                                        sr->SetColor(look.ground);
                                        sr->SetLinesColor(look.lines);
                                        sr->SetObject1Color(look.objects[0]);
                                        sr->SetObject2Color(look.objects[1]);
                                        sr->SetObject3Color(look.objects[2]);
                                        sr->SetObject1EventColor(look.events);
                                        sr->SetObject2EventColor(look.events);
                                        sr->SetLength(2400);
                                        sr->SetSelStop(1400);
                                        sr->SetSelStart(200);
                                        // Ranges per lane index 0, 1 and 2, the row title's source
                                        // 1, source 2 and listener.
                                        sr->SetMovementRanges({{120, 380}, {520, 900}, {1100, 1320}}, 0);
                                        sr->SetMovementRanges({{300, 640}, {980, 1500}}, 1);
                                        sr->SetMovementRanges({{700, 760}, {1200, 1262}}, 2);
                                        // Event marks only on lanes 0 and 1; some lie one unit
                                        // apart, as 240 and 241.
                                        sr->SetEventsPositions({240, 241, 410, 415, 822, 1010, 1290}, 0);
                                        sr->SetEventsPositions({330, 560, 561, 562, 1180}, 1);
                                        sr->SetPosition(830);
                                        return nullptr;
                                    }});
    rows.push_back(timeline);
}

std::vector<Row> Rows(const TSkinBitmaps &skin)
{
    std::vector<Row> rows;
    // Captured by reference in every build lambda below.
    const auto &s = skin;

    // A tool window as the shell builds it: title bar, show/hide switch, close glyph, body.
    rows.push_back(
        {QStringLiteral("Tool window: title bar panel, body panels, knobs with read-outs"),
         {{QStringLiteral("title and body, knob 2 focused"),
           {330, 150},
           [&s](TQORPanel *body, std::function<void()> &) -> QWidget *
           {
               // The title bar is a 21-pixel panel across the top of the body, the height of the
               // title bitmap.
               auto *title = new TQORPanel(body);
               title->setGeometry(0, 0, 330, 21);
               title->SetPanelStyle(psTitleBar);
               title->SetWallpaperBitmap(s.Bitmap(u"title"));
               title->Loaded();
               MakeLabel(title, QStringLiteral("Effects 1"), QRect(12, 0, 200, 21), Qt::AlignVCenter);
               // The show/hide switch, on, right of the caption.
               MakeSwitch(title, s, "showHide", QRect(290, 2, 16, 16), true);
               auto *close = new QLabel(title);
               // The close glyph is only a picture here, not a control.
               close->setPixmap(QPixmap::fromImage(s.Bitmap(u"close")));
               close->setGeometry(310, 2, 16, 16);
               const char *names[] = {"Depth", "Rate", "Delay", "Mix"};
               TQORKnob *focus = nullptr;
               // Four knobs 76 pixels apart, each with a label above and a read-out below.
               for (int i = 0; i < 4; ++i)
               {
                   auto *edit = MakeReadout(body, QRect(20 + i * 76, 112, 56, 16));
                   MakeLabel(body, QString::fromLatin1(names[i]), QRect(14 + i * 76, 30, 68, 14));
                   auto *knob = MakeKnob(body, s, "knob", "pointer", QRect(23 + i * 76, 52, 50, 50), 0, edit);
                   // Range 0..1000, set before the positions so 1000 fits.
                   knob->SetMax(1000);
                   // The second knob reads exponentially with two decimals and is the one focused.
                   if (i == 1)
                   {
                       knob->SetValueMode(vmExponential);
                       knob->SetValueBase(10);
                       knob->SetValueExponentMin(-2);
                       knob->SetValueExponentMax(1);
                       knob->SetValuePrecision(2);
                       focus = knob;
                   }
                   knob->SetPosition(std::vector<int>{620, 500, 180, 1000}[static_cast<size_t>(i)]);
               }
               return focus;
           }},
          {QStringLiteral("panels side by side (no left edge), panelTab"),
           {260, 150},
           [&s](TQORPanel *body, std::function<void()> &) -> QWidget *
           {
               auto *left = new TQORPanel(body);
               left->setGeometry(10, 10, 120, 130);
               left->SetPanelStyle(psPanel);
               left->SetPanelEdges(peLeft | peTop | peBottom);
               left->SetWallpaperBitmap(s.Bitmap(u"panelTab"));
               auto *right = new TQORPanel(body);
               right->setGeometry(130, 10, 120, 130);
               right->SetPanelStyle(psPanel);
               right->SetPanelEdges(peTop | peRight | peBottom);
               right->SetWallpaperBitmap(s.Bitmap(u"panelTab"));
               MakeLabel(left, QStringLiteral("Way 1"), QRect(0, 14, 120, 14));
               MakeLabel(right, QStringLiteral("Way 2"), QRect(0, 14, 120, 14));
               MakeSwitch(left, s, "tab", QRect(30, 40, 60, 18), true, QStringLiteral("FIR"));
               MakeSwitch(right, s, "tab", QRect(30, 40, 60, 18), false, QStringLiteral("IIR"));
               return nullptr;
           }}}});

    // Knobs.
    Row knobs{QStringLiteral("Knobs: positions 0, 25, 50, 100; focused; disabled; every face"), {}};
    // The plain knob at positions 0, 25, 50 and 100, with no maximum set.
    for (int position : {0, 25, 50, 100})
        knobs.samples.push_back({QStringLiteral("knob %1").arg(position),
                                 {70, 76},
                                 [&s, position](TQORPanel *body, std::function<void()> &) -> QWidget *
                                 {
                                     MakeKnob(body, s, "knob", "pointer", QRect(10, 13, 50, 50), position);
                                     return nullptr;
                                 }});
    knobs.samples.push_back({QStringLiteral("knob focused"),
                             {70, 76},
                             [&s](TQORPanel *body, std::function<void()> &) -> QWidget *
                             { return MakeKnob(body, s, "knob", "pointer", QRect(10, 13, 50, 50), 70); }});
    knobs.samples.push_back(
        {QStringLiteral("knob disabled"),
         {70, 76},
         [&s](TQORPanel *body, std::function<void()> &) -> QWidget *
         {
             MakeKnob(body, s, "knob", "pointer", QRect(10, 13, 50, 50), 70)->setEnabled(false);
             return nullptr;
         }});
    struct FaceSample
    {
        const char *face;
        const char *pointer;
        int size;
        int position;
        int max;
        bool focus;
    };
    // Each face with its pointer, control size, position and maximum; knob4 has maximum 3 and
    // stands at 2.
    const FaceSample faces[] = {
        {"smallKnob", "smallPointer", 36, 60, 100, false},
        {"smallKnob", "smallPointer", 36, 30, 100, true},
        {"knob4", "pointer", 50, 2, 3, false},
        {"knob2", "pointer", 50, 50, 100, false},
        {"knob3", "pointer", 50, 35, 100, false},
        {"doubleKnob", "bigPointer", 50, 80, 100, false},
        {"listenerKnob", "bigPointer", 50, 50, 100, false},
        {"spin", "smallPointer", 36, 40, 100, false},
        {"coarseKnob", "bigPointer", 70, 30, 100, false},
        {"fineKnob", "pointer", 40, 50, 100, true},
    };
    for (const auto &f : faces)
        knobs.samples.push_back({QStringLiteral("%1%2").arg(QString::fromLatin1(f.face),
                                                            f.focus ? QStringLiteral(" focused") : QString()),
                                 {std::max(70, f.size + 20), f.size + 26},
                                 [&s, f](TQORPanel *body, std::function<void()> &) -> QWidget *
                                 {
                                     // Recomputed as in the sample size to centre the knob: a
                                     // 36-pixel knob in a 70-pixel window starts at 17.
                                     const int w = std::max(70, f.size + 20);
                                     auto *knob = MakeKnob(body, s, f.face, f.pointer,
                                                           QRect((w - f.size) / 2, 13, f.size, f.size), 0);
                                     // The maximum goes before the position, so a position such as
                                     // 2 of 3 is taken against the right range.
                                     knob->SetMax(f.max);
                                     knob->SetPosition(f.position);
                                     return f.focus ? knob : nullptr;
                                 }});
    rows.push_back(knobs);

    // Switches.
    Row switches{QStringLiteral("Switches: each skin on and off (left on, right off)"), {}};
    struct SwitchSample
    {
        const char *name;
        int w;
        int h;
    };
    const SwitchSample strips[] = {
        {"startStop", 36, 16},     {"muteAll", 36, 16},     {"mute", 30, 16},    {"smallMute", 20, 12},
        {"stereoLink", 36, 16},    {"link", 24, 16},        {"muteIn", 30, 16},  {"muteOut", 30, 16},
        {"play", 20, 20},          {"direction", 20, 20},   {"switch", 16, 16},  {"showHide", 16, 16},
        {"showHidePlots", 16, 16}, {"phaseInvert", 16, 16}, {"cut", 16, 16},     {"sRadio", 16, 16},
        {"sRepeat", 20, 16},       {"sAll", 20, 16},        {"default", 16, 16}, {"elipse", 24, 24},
        {"planetary", 24, 24},     {"spiral", 24, 24},      {"cardioid", 24, 24}};
    for (const auto &st : strips)
    {
        // Two switches plus 36 pixels of spacing, at least 84: startStop gives 2 × 36 + 36 = 108.
        const int w = std::max(84, 2 * st.w + 36);
        switches.samples.push_back({QString::fromLatin1(st.name),
                                    {w, st.h + 24},
                                    [&s, st, w](TQORPanel *body, std::function<void()> &) -> QWidget *
                                    {
                                        // Three equal gaps: for startStop (108 - 72) / 3 = 12, so
                                        // the switches start at 12 and 60.
                                        const int gap = (w - 2 * st.w) / 3;
                                        MakeSwitch(body, s, st.name, QRect(gap, 12, st.w, st.h), true);
                                        MakeSwitch(body, s, st.name, QRect(2 * gap + st.w, 12, st.w, st.h),
                                                   false);
                                        return nullptr;
                                    }});
    }
    switches.samples.push_back({QStringLiteral("button with captions (slot 1 on)"),
                                {150, 42},
                                [&s](TQORPanel *body, std::function<void()> &) -> QWidget *
                                {
                                    for (int i = 0; i < 4; ++i)
                                        MakeSwitch(body, s, "button", QRect(10 + i * 33, 12, 31, 17), i == 0,
                                                   QString::number(i + 1));
                                    return nullptr;
                                }});
    switches.samples.push_back(
        {QStringLiteral("disabled: on, off"),
         {120, 40},
         [&s](TQORPanel *body, std::function<void()> &) -> QWidget *
         {
             // Disabled after the state is set, one on and one off.
             MakeSwitch(body, s, "startStop", QRect(12, 12, 36, 16), true)->setEnabled(false);
             MakeSwitch(body, s, "startStop", QRect(62, 12, 36, 16), false)->setEnabled(false);
             return nullptr;
         }});
    rows.push_back(switches);

    // Faders.
    Row faders{QStringLiteral("Faders: top, middle, bottom; focused with hint; disabled; small; horizontal"),
               {}};
    // 0 is the top of the fader's range, -720 the bottom.
    for (int position : {0, -235, -720})
        faders.samples.push_back({QStringLiteral("fader %1").arg(position),
                                  {60, 172},
                                  [&s, position](TQORPanel *body, std::function<void()> &) -> QWidget *
                                  {
                                      MakeFader(body, s, QRect(10, 11, 40, 150), position);
                                      return nullptr;
                                  }});
    faders.samples.push_back({QStringLiteral("focused, hint"),
                              {80, 172},
                              [&s](TQORPanel *body, std::function<void()> &shot) -> QWidget *
                              {
                                  auto *fader = MakeFader(body, s, QRect(10, 11, 60, 150), -236);
                                  shot = [fader]
                                  {
                                      // An Up key sent to the focused fader once the window is up,
                                      // so the picture shows it after a key step with the hint the
                                      // row title names.
                                      QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
                                      QApplication::sendEvent(fader, &up);
                                  };
                                  return fader;
                              }});
    faders.samples.push_back({QStringLiteral("disabled"),
                              {60, 172},
                              [&s](TQORPanel *body, std::function<void()> &) -> QWidget *
                              {
                                  MakeFader(body, s, QRect(10, 11, 40, 150), -300)->setEnabled(false);
                                  return nullptr;
                              }});
    faders.samples.push_back({QStringLiteral("graphic EQ bands"),
                              {150, 120},
                              [&s](TQORPanel *body, std::function<void()> &) -> QWidget *
                              {
                                  const int positions[] = {-360, -200, -80, 0, -120, -300, -500, -650};
                                  for (int i = 0; i < 8; ++i)
                                      MakeFader(body, s, QRect(10 + i * 16, 10, 16, 100), positions[i], true);
                                  return nullptr;
                              }});
    faders.samples.push_back({QStringLiteral("horizontal (rulerH)"),
                              {220, 40},
                              [&s](TQORPanel *body, std::function<void()> &) -> QWidget *
                              {
                                  auto *bar = new TQORSlider(body);
                                  bar->setGeometry(10, 8, 200, 24);
                                  bar->SetOrientation(soHorizontal);
                                  bar->SetThumbMargin(2);
                                  bar->Loaded();
                                  bar->SetThumbBitmap(s.Bitmap(u"thumb"));
                                  bar->SetRulerBitmap(s.Bitmap(u"rulerH"));
                                  bar->SetPosition(35);
                                  return nullptr;
                              }});
    rows.push_back(faders);

    // Meters and lamps.
    Row meters{
        QStringLiteral("Meters with scale at -63, -40, -20, -9, -3, 0 dB (peak held above); clip lamps"), {}};
    meters.samples.push_back({QStringLiteral("levels"),
                              {250, 170},
                              [](TQORPanel *body, std::function<void()> &shot) -> QWidget *
                              {
                                  auto *scale = new TQORMeterScale(body);
                                  scale->setGeometry(8, 14, 26, 140);
                                  scale->Loaded();
                                  std::vector<TQORMeter *> list;
                                  for (int i = 0; i < 6; ++i)
                                  {
                                      auto *meter = new TQORMeter(body);
                                      // Six meters 34 pixels apart, twelve rectangles each.
                                      meter->setGeometry(40 + i * 34, 12, 16, 140);
                                      meter->SetNumberOfRectangles(12);
                                      meter->SetSpacing(1);
                                      meter->SetIncrementValue(4);
                                      meter->SetDecrementValue(1);
                                      meter->SetPeakLineWidth(2);
                                      meter->SetPeakLineColor(QColor(0x80, 0, 0));
                                      meter->Loaded();
                                      list.push_back(meter);
                                  }
                                  // Levels set once the window is up, each after a louder one so
                                  // that the peak line is held above it.
                                  shot = [list]
                                  {
                                      const int levels[] = {-63, -40, -20, -9, -3, 0};
                                      for (size_t i = 0; i < list.size(); ++i)
                                      {
                                          list[i]->SetValue(std::min(0, levels[i] + 12));
                                          list[i]->SetValue(levels[i]);
                                      }
                                  };
                                  return nullptr;
                              }});
    meters.samples.push_back({QStringLiteral("clipping: lit, dark; LED 16 x 16"),
                              {120, 44},
                              [&s](TQORPanel *body, std::function<void()> &) -> QWidget *
                              {
                                  for (int i = 0; i < 4; ++i)
                                  {
                                      auto *led = new TQORLed(body);
                                      led->setGeometry(14 + i * 24, 14, 16, 16);
                                      led->Loaded();
                                      led->SetLedBitmap(s.Bitmap(u"clipping"));
                                      // Even lamps lit, odd ones dark.
                                      led->SetStateOn(i % 2 == 0);
                                  }
                                  return nullptr;
                              }});
    rows.push_back(meters);
    // The second half of the rows follows the meters.
    AddKit2Rows(rows, skin);
    return rows;
}

} // namespace

// Every sample is photographed during layout, one window at a time; the headings, shots and
// captions are then painted on a sheet as tall as the layout reached.
QImage ControlSheet(const TSkinBitmaps &skin)
{
    constexpr int SheetWidth = 1500;
    constexpr int Pad = 14;
    const QFontMetrics metrics(SheetFont(9));
    struct Shot
    {
        QImage image;
        QString caption;
        QPoint at;
    };
    struct Heading
    {
        QString text;
        int y;
    };
    std::vector<Shot> shots;
    std::vector<Heading> headings;
    // Below the title at baseline 30.
    int y = 50;
    for (const auto &row : Rows(skin))
    {
        // Each heading takes 26 pixels above its samples.
        headings.push_back({row.title, y});
        y += 26;
        int x = Pad, rowHeight = 0;
        for (const auto &sample : row.samples)
        {
            QImage image = Photograph(skin, sample);
            // A shot takes the width of its image or of its caption, whichever is wider.
            const int w = std::max(image.width(), metrics.horizontalAdvance(sample.caption));
            // A shot that would pass the right padding starts a new line below the tallest shot of
            // the current one.
            if (x + w > SheetWidth - Pad)
            {
                x = Pad;
                y += rowHeight + Pad;
                rowHeight = 0;
            }
            shots.push_back({image, sample.caption, QPoint(x, y)});
            x += w + Pad;
            // The line height is the tallest image plus one caption line plus 4.
            rowHeight = std::max(rowHeight, image.height() + metrics.height() + 4);
        }
        // Twice the padding after a row's last line, before the next heading.
        y += rowHeight + 2 * Pad;
    }
    // The sheet is exactly as tall as the layout reached.
    QImage sheet(SheetWidth, y, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(SheetGround);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(SheetFont(14, true));
    p.setPen(Text);
    p.drawText(QPoint(Pad, 30), QStringLiteral("Control kit with the default skin"));
    p.setFont(SheetFont(10, true));
    for (const auto &h : headings)
        p.drawText(QPoint(Pad, h.y + 16), h.text);
    p.setFont(SheetFont(9));
    p.setPen(TextDim);
    for (const auto &shot : shots)
    {
        p.drawImage(shot.at, shot.image);
        // Caption baseline just under the image: 2 pixels down plus the font's ascent.
        p.drawText(QPoint(shot.at.x(), shot.at.y() + shot.image.height() + 2 + metrics.ascent()),
                   shot.caption);
    }
    return sheet;
}

} // namespace ReviewSheets
