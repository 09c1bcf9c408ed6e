#pragma once

#include <QString>
#include <QWidget>

// The start-up splash: a borderless picture centred on the desktop, above the other windows,
// with one line of status that the start-up routine sets as it goes.
class TformSplash : public QWidget
{
    Q_OBJECT

public:
    TformSplash();

    // Sets the status text and repaints at once: start-up goes on on the same thread.
    void SetStatus(const QString &text);
    QString Status() const { return status; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString status = QStringLiteral("Loading your settings....");
};
