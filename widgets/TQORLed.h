#pragma once

#include "widgets/SkinRole.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

// The skinned indicator lamp: a two-frame strip (left frame lit, right frame dark) centred in the
// control. With AutoOff it blinks: every on request lights it (or keeps it lit) and restarts the
// off timer, off requests are ignored, and the timer puts it out AutoOffInterval ms after the last
// on request (1000 ms until AutoOffInterval is written). Presses on it are taken so they do not
// reach the panel below.
class TQORLed : public QWidget
{
    Q_OBJECT
public:
    explicit TQORLed(QWidget *parent = nullptr);
    ~TQORLed() override;

    const QImage &GetLedBitmap() const { return ledBitmap.Owned(); }
    void SetLedBitmap(const QImage &image);
    bool StateOn() const { return stateOn; }
    void SetStateOn(bool value);
    bool AutoOff() const { return autoOff; }
    void SetAutoOff(bool value) { autoOff = value; }
    unsigned short AutoOffInterval() const { return autoOffInterval; }
    void SetAutoOffInterval(unsigned short milliseconds);

    // The layout step after the properties are set.
    void Loaded();

    // The off timer's event.
    void TimerTimer();

    // Where the lamp frame is drawn.
    QPoint LampCorner() const { return QPoint(lampLeft, lampTop); }
    const QTimer &OffTimer() const { return offTimer; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void LedBitmapOnChange();
    void RefreshParameters();
    static QImage DrawDefaultLed();

    SkinRole ledBitmap;
    QImage frames[2]; // lit (left) and dark (right) frame of the strip
    bool stateOn = false;
    bool autoOff = false;
    unsigned short autoOffInterval = 0;
    int lampLeft = 0;
    int lampTop = 0;
    QTimer offTimer;
};
