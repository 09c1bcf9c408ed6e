#pragma once

#include <QWidget>

class QDialog;
class QLabel;
class QLayout;
class QStatusBar;

// The picture at the left of the firmware, stand-alone modes and about dialogs: the unit's front
// panel on the program's dark ground, with the dialog's own sign (a download arrow over the
// unit, three memory slots, or the sound field of the six loudspeakers).
class DialogPicture : public QWidget
{
    Q_OBJECT

public:
    enum class Kind
    {
        Firmware,
        StandAloneModes,
        About,
    };

    DialogPicture(Kind kind, QWidget *parent);

    // Lays a modal dialog out: the picture at the left of `content`, the status bar (if any)
    // along the bottom.
    static void LayOut(QDialog *dialog, Kind kind, QLayout *content, QStatusBar *status);
    // The look of a dialog's caution text: bold, dark red, wrapped.
    static void MakeCaution(QLabel *label, const QString &text);

    QSize sizeHint() const override { return QSize(120, 150); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void DrawUnit(class QPainter &painter, const QRectF &front) const;

    Kind kind;
};
