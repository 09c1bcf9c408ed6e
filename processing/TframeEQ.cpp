/*
 * Lays out one equaliser band as a column of knobs. At the top is a four-position kind selector
 * with its captions around it, followed by frequency and gain knobs. Below them a Q knob and a
 * slope knob share one place. UpdateEnabled ties the rest of the column to the kind; it runs at
 * construction and again each time the kind knob is released. Every knob carries the band number
 * as its index.
 */
#include "processing/TframeEQ.h"

#include "processing/StereoControls.h"
#include "shell/TSkinBitmaps.h"
#include "shell/ToolControls.h"
#include "widgets/TQOREdit.h"
#include "widgets/TQORKnob.h"

#include <QLabel>
#include <QLineEdit>

using namespace StereoControls;
using namespace ToolControls;

TframeEQ::TframeEQ(QWidget *parent, int band) : TQORPanel(parent), band(band)
{
    SetUpPanel(this, qPrintable(QString("frameEQ%1").arg(band + 1)), QRect(QPoint(), QSize(FrameWidth, FrameHeight)));
    ToolControls::Caption(this, QString("Band %1").arg(band + 1), QRect(0, 4, FrameWidth, 14), Qt::AlignCenter, true);
    // Positions 0 to 3 mean off, low shelf, high shelf and peak, the order UpdateEnabled tests.
    // The caption arrays below follow the same order.
    kSet = Knob(this, "kSet", QRect(19, 30, 36, 36), KnobLaw::Positions(0, 3, 0), band, false);
    const char *kinds[4] = {"off", "low", "high", "peak"};
    // "off" and "peak" stand below the knob's lower corners, "low" and "high" above its upper ones.
    const QRect places[4] = {QRect(2, 66, 32, 12), QRect(2, 18, 32, 12), QRect(40, 18, 32, 12), QRect(40, 66, 32, 12)};
    const Qt::Alignment aligns[4] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight};
    for (int i = 0; i < 4; ++i)
        setLabels[static_cast<std::size_t>(i)] = ToolControls::Caption(
            this, QString::fromLatin1(kinds[i]), places[i], aligns[i] | Qt::AlignVCenter);
    lFreq = ToolControls::Caption(this, "Freq", QRect(0, 82, FrameWidth, 14));
    // The law's ends, 1.30103 and 4.30103, are the base-10 logarithms of 20 and 20,000, the band's
    // frequency range.
    kFreq = Knob(this, "kFreq", QRect(19, 96, 36, 36), KnobLaw::Exponential(500, 250, 1.30103f, 4.30103f, 1), band);
    lGain = ToolControls::Caption(this, "Gain", QRect(0, 154, FrameWidth, 14));
    // Across their position ranges, gain (241 positions for 24 dB), Q (200 for 19.9) and slope (91
    // for 9) all move in steps of 0.1.
    kGain = Knob(this, "kGain", QRect(19, 168, 36, 36), KnobLaw::Linear(0, 240, 120, -12.0f, 12.0f, 1), band);
    lQ = ToolControls::Caption(this, "Q", QRect(0, 226, FrameWidth, 14));
    kQ = Knob(this, "kQ", QRect(19, 240, 36, 36), KnobLaw::Linear(0, 199, 99, 0.1f, 20.0f, 1), band);
    // lSlope and kSlope take the same rectangles as lQ and kQ, and UpdateEnabled shows at most one
    // of the two pairs.
    lSlope = ToolControls::Caption(this, "Slope", QRect(0, 226, FrameWidth, 14));
    kSlope = Knob(this, "kSlope", QRect(19, 240, 36, 36), KnobLaw::Linear(0, 90, 30, 3.0f, 12.0f, 1), band);
    // Read-outs as wide as the frame allows, so that 20000.0 Hz reads whole.
    for (TQORKnob *knob : {kFreq, kGain, kQ, kSlope})
        knob->Associate()->setGeometry(6, knob->y() + knob->height() + 2, FrameWidth - 12, 15);
    UpdateEnabled();
}

void TframeEQ::ApplySkin()
{
    if (SkinBitmaps == nullptr)
        return;
    SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    SkinKnob(kSet, "knob4", "pointer");
    for (TQORKnob *knob : {kFreq, kGain, kQ, kSlope})
        SkinKnob(knob, "knob", "pointer");
}

void TframeEQ::UpdateEnabled()
{
    const int kind = kSet->Position();
    const bool on = kind != 0;
    // An off band keeps its frequency and gain in view but disabled. Their read-outs are disabled
    // separately as well.
    for (QWidget *control : {static_cast<QWidget *>(lFreq), static_cast<QWidget *>(kFreq),
                             static_cast<QWidget *>(lGain), static_cast<QWidget *>(kGain)})
        control->setEnabled(on);
    kFreq->Associate()->setEnabled(on);
    kGain->Associate()->setEnabled(on);
    const bool peak = kind == 3;
    const bool shelf = kind == 1 || kind == 2;
    // Kind 0 matches neither test, so an off band hides both Q and slope.
    for (QWidget *control : {static_cast<QWidget *>(lQ), static_cast<QWidget *>(kQ),
                             static_cast<QWidget *>(kQ->Associate())})
        control->setVisible(peak);
    for (QWidget *control : {static_cast<QWidget *>(lSlope), static_cast<QWidget *>(kSlope),
                             static_cast<QWidget *>(kSlope->Associate())})
        control->setVisible(shelf);
}

void TframeEQ::kSetMouseUp()
{
    // The column is rearranged for the new kind when the kind knob is released.
    UpdateEnabled();
}
