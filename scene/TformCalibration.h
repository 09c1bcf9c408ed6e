#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QSlider;
class TCalibrationRoom;

// The modal dialog "Loudspeaker Calibration": Start mutes the master window's inputs and outputs
// and turns the unit's calibration task on; each "Next>>" sounds the next active loudspeaker
// clockwise about the sweet spot, whose level the slider sets on its master fader (0 at the top
// is 0 dB, the bottom -72.0 dB). Stop, and every way of closing the dialog, mutes it again and
// brings the inputs and outputs back. While the dialog is shown the master window's gang is held,
// so that a level moves one fader alone. Created once at start-up.
class TformCalibration : public QDialog
{
    Q_OBJECT

public:
    explicit TformCalibration(QWidget *owner);
    ~TformCalibration() override;

    TCalibrationRoom *GetRoom() const { return room.get(); }

    // Handlers.
    void FormShow();
    void FormClose();
    void bStartClick();
    void bNextClick();
    void bResetClick();
    void sliderChange();
    void bCloseClick();

    QWidget *pb;
    QLabel *label;
    QSlider *slider;
    QPushButton *bStart;
    QPushButton *bNext;
    QPushButton *bReset;
    QPushButton *bClose;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Reset and Next off, the slider off without its thumb, no output shown, "Start".
    void ShowIdle();
    void ShowSlider(bool on);

    std::unique_ptr<TCalibrationRoom> room;
};

extern TformCalibration *formCalibration;
