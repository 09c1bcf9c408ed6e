/*
 * Provides the loudspeaker calibration dialog that drives a TCalibrationRoom built from the master
 * form's outputs and inputs. Start toggles the room between running and stopped, Next moves it to
 * the next output and shows that output's level, and Reset restores levels. The slider's value is
 * the negated level, so moving the slider sets the level and setting a level moves the slider.
 * While the dialog is shown the master form's gangBusy is set, and every way of closing it clears
 * that flag and stops the room.
 */
#include "scene/TformCalibration.h"

#include "processing/TformMaster.h"
#include "scene/TCalibrationRoom.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QStylePainter>

// Global handle to the dialog; the destructor clears it only if it still points to this dialog.
TformCalibration *formCalibration = nullptr;

namespace
{

// The picture's paint box: its paint event shows the calibration room's picture.
class CalibrationPicture : public QWidget
{
public:
    explicit CalibrationPicture(QWidget *parent) : QWidget(parent) {}
    TCalibrationRoom *room = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Nothing is drawn until the dialog has attached its room.
        if (room == nullptr)
            return;
        QPainter painter(this);
        painter.drawImage(0, 0, room->Picture());
    }
};

// A vertical level slider whose thumb can be hidden while no output is chosen.
class LevelSlider : public QSlider
{
public:
    explicit LevelSlider(QWidget *parent) : QSlider(Qt::Vertical, parent) {}
    bool thumbVisible = true;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (thumbVisible)
        {
            QSlider::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionSlider option;
        initStyleOption(&option);
        // Leaving SC_SliderHandle out of the drawn sub-controls is what hides the thumb.
        option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
        painter.drawComplexControl(QStyle::CC_Slider, option);
    }
};

QPushButton *Button(QWidget *parent, const QString &text, const char *name, QRect bounds)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(bounds);
    button->setAutoDefault(false);
    return button;
}

TCalibrationRoom::Outputs MasterOutputs()
{
    TCalibrationRoom::Outputs outputs{};
    // Without a master form every entry stays null.
    if (formMaster != nullptr)
        for (std::size_t k = 0; k < outputs.size(); ++k)
            outputs[k] = formMaster->outputs[k].get();
    return outputs;
}

TCalibrationRoom::Inputs MasterInputs()
{
    TCalibrationRoom::Inputs inputs{};
    if (formMaster != nullptr)
        for (std::size_t k = 0; k < inputs.size(); ++k)
            inputs[k] = formMaster->inputs[k].get();
    return inputs;
}

} // namespace

TformCalibration::TformCalibration(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName("formCalibration");
    setWindowTitle("Loudspeaker Calibration");
    setFixedSize(329, 254);

    auto *picture = new CalibrationPicture(this);
    pb = picture;
    pb->setObjectName("pb");
    pb->setGeometry(8, 8, 200, 200);
    label = new QLabel(this);
    label->setObjectName("label");
    label->setGeometry(208, 214, 32, 13);
    label->setAlignment(Qt::AlignCenter);
    auto *level = new LevelSlider(this);
    slider = level;
    slider->setObjectName("slider");
    slider->setGeometry(216, 2, 25, 212);
    // Values 0 to 720 stand for levels 0 to −720, with a tick every 30.
    slider->setRange(0, 720);
    slider->setValue(0);
    slider->setPageStep(30);
    slider->setSingleStep(1);
    slider->setTickInterval(30);
    slider->setTickPosition(QSlider::TicksRight);
    // 0 dB at the top; the keys move the thumb the way they point.
    slider->setInvertedAppearance(true);
    slider->setInvertedControls(true);
    slider->setFocusPolicy(Qt::ClickFocus);
    bStart = Button(this, "Start", "bStart", QRect(248, 8, 75, 25));
    bNext = Button(this, "Next>>", "bNext", QRect(248, 40, 75, 25));
    bReset = Button(this, "Reset", "bReset", QRect(248, 72, 75, 25));
    bClose = Button(this, "Close", "bClose", QRect(248, 224, 75, 25));

    // The room is built after the paint box has its geometry so it gets the 200 × 200 size.
    room = std::make_unique<TCalibrationRoom>(pb, pb->width(), pb->height(), MasterOutputs(), MasterInputs());
    picture->room = room.get();

    connect(bStart, &QPushButton::clicked, this, &TformCalibration::bStartClick);
    connect(bNext, &QPushButton::clicked, this, &TformCalibration::bNextClick);
    connect(bReset, &QPushButton::clicked, this, &TformCalibration::bResetClick);
    connect(bClose, &QPushButton::clicked, this, &TformCalibration::bCloseClick);
    connect(slider, &QSlider::valueChanged, this, &TformCalibration::sliderChange);
    ShowIdle();
}

TformCalibration::~TformCalibration()
{
    // Ending the program while the calibration runs leaves nothing muted behind.
    if (room->IsRunning())
        room->Stop();
    if (formCalibration == this)
        formCalibration = nullptr;
}

void TformCalibration::ShowSlider(bool on)
{
    slider->setEnabled(on);
    // The cast holds because the slider was created as a LevelSlider.
    static_cast<LevelSlider *>(slider)->thumbVisible = on;
    slider->update();
}

void TformCalibration::ShowIdle()
{
    bReset->setEnabled(false);
    bNext->setEnabled(false);
    ShowSlider(false);
    label->clear();
    bStart->setText("Start");
}

void TformCalibration::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore, so only a show
    // started by the program resets the dialog and sets gangBusy.
    if (!event->spontaneous())
        FormShow();
}

void TformCalibration::FormShow()
{
    ShowIdle();
    if (formMaster != nullptr)
        formMaster->gangBusy = true;
}

void TformCalibration::done(int result)
{
    // Accept, reject, the Close button and the window's close button all pass through done, so the
    // cleanup always runs.
    FormClose();
    QDialog::done(result);
}

void TformCalibration::FormClose()
{
    if (room->IsRunning())
    {
        room->Stop();
        ShowIdle();
    }
    if (formMaster != nullptr)
        formMaster->gangBusy = false;
}

void TformCalibration::bStartClick()
{
    if (room->IsRunning())
    {
        room->Stop();
        ShowIdle();
        return;
    }
    room->Start();
    bReset->setEnabled(true);
    bNext->setEnabled(true);
    bStart->setText("Stop");
}

void TformCalibration::bNextClick()
{
    // The slider stays hidden until the room reports a current output other than 0.
    room->Next();
    // Before any setup was applied there is no loudspeaker to sound.
    if (room->GetCurrentOutput() == 0)
        return;
    ShowSlider(true);
    label->setText(QString("out %1").arg(room->GetCurrentOutput()));
    // setValue signals only when the value changes, and then sliderChange writes the same level
    // back to the room.
    slider->setValue(-room->GetLevel());
}

void TformCalibration::bResetClick()
{
    room->Reset();
    // After a reset the slider shows the room's level again.
    slider->setValue(-room->GetLevel());
}

void TformCalibration::sliderChange()
{
    room->SetLevel(-slider->value());
}

void TformCalibration::bCloseClick()
{
    reject();
}
