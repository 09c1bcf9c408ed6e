#include "shell/TformAbout.h"

#include "platform/ProgramFolder.h"

#include <QLabel>
#include <QSettings>

TformAbout *formAbout = nullptr;

TformAbout::TformAbout(QWidget *owner) : TformStandInDialog(owner, "About Vantrel 418", QSize(340, 220)) {}

void TformAbout::showEvent(QShowEvent *event)
{
    const QSettings installed(QString::fromStdString(ProgramFolder::File("version.ini").string()),
                              QSettings::IniFormat);
    QString version = installed.value("Version").toString();
    if (version.isEmpty())
        version = "unknown";
    notice->setText("<p style='font-size:16pt'><b>Vantrel 418</b></p><p>Spatial Sound Processor</p>"
                    "<p>Software version: " +
                    version.toHtmlEscaped() + "<br>Serial number: not connected</p>");
    TformStandInDialog::showEvent(event);
}
