#pragma once

#include "widgets/SkinRole.h"

#include <QImage>
#include <QString>
#include <QWidget>

// The skinned two-state button: a two-frame strip (left frame on, right frame off) centred in the
// control, with an optional caption drawn centred over it in the widget's font and the palette's
// button text colour. Any mouse button toggles it while Active and enabled (each press of a double
// click too); it never takes the focus. A disabled switch shows a grey copy of its strip.
//
// SetStateOn fires OnChange, then OnOn or OnOff, and swallows any exception their handlers throw:
// the new state stays and the events after the failing one are skipped.
class TQORSwitch : public QWidget
{
    Q_OBJECT
public:
    explicit TQORSwitch(QWidget *parent = nullptr);
    ~TQORSwitch() override;

    const QImage &GetSwitchBitmap() const { return switchBitmap.Owned(); }
    void SetSwitchBitmap(const QImage &image);
    bool StateOn() const { return stateOn; }
    void SetStateOn(bool value);
    int Index() const { return index; }
    void SetIndex(int value) { index = value; }
    bool Active() const { return active; }
    void SetActive(bool value) { active = value; }
    const QString &Caption() const { return caption; }
    void SetCaption(const QString &value);

    // The grey image of a strip: for every pixel that is not transparent, s = red + green + blue,
    // grey = trunc(min(s, 255) * 2 / 3); transparency is kept.
    static QImage DrawDisabledBitmap(const QImage &image);

    // The layout step after the properties are set.
    void Loaded();

    // Where the frame is drawn: centred in the control.
    QPoint FrameCorner() const { return frameCorner; }

signals:
    void OnChange(TQORSwitch *Sender);
    void OnOn(TQORSwitch *Sender);
    void OnOff(TQORSwitch *Sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void SwitchBitmapOnChange();
    void RefreshParameters();
    static QImage DrawDefaultSwitch();

    SkinRole switchBitmap;
    QImage frames[2];     // on, off
    QImage greyFrames[2]; // on, off, for the disabled switch
    bool stateOn = false;
    bool active = true;
    int index = 0;
    QString caption;
    QPoint frameCorner;
};
