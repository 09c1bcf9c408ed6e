/*
 * Builds the about dialog and keeps its texts current. The constructor creates the labels, lays
 * them out beside the dialog picture and routes mouse events of three labels through eventFilter.
 * FormShow writes the software version and serial number on creation and again on every show. A
 * double click swaps both rows to firmware versions until the next show. The serial number and
 * firmware come from USBConnection, and the version text from VersionIni in the program folder.
 */
#include "shell/TformAbout.h"

#include "devlink/USBConnection.h"
#include "platform/ProgramFolder.h"
#include "shell/DialogPicture.h"
#include "shell/MonitorThread.h"
#include "update/VersionIni.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// Null until the program assigns the dialog it creates.
TformAbout *formAbout = nullptr;

namespace
{

// A plain label in the grey caption colour, owned by parent.
QLabel *Caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x55, 0x5e, 0x68));
    label->setPalette(palette);
    return label;
}

// A label styled as a hyperlink: underlined, blue, with a pointing-hand cursor. It does nothing by
// itself; eventFilter handles its clicks.
QLabel *Link(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont underlined = label->font();
    underlined.setUnderline(true);
    label->setFont(underlined);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x1a, 0x5f, 0xb4));
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

// All widgets get this dialog as Qt parent, so they are deleted with it.
TformAbout::TformAbout(QWidget *owner)
    : QDialog(owner), labelProduct(new QLabel("Vantrel 418", this)), lSecret1(new QLabel(this)),
      lSecret2(new QLabel(this)), lSecret3(new QLabel(this)), lSN(new QLabel("not connected", this)),
      Label6(Link(MakerWeb, this)), Label7(Link(MakerMail, this)), Button1(new QPushButton("Close", this))
{
    setObjectName("formAbout");
    setWindowTitle("About Vantrel 418");
    setModal(true);

    QFont title = labelProduct->font();
    title.setPointSizeF(title.pointSizeF() * 2.0);
    title.setBold(true);
    labelProduct->setFont(title);
    labelProduct->setObjectName("labelProduct");
    auto *subtitle = Caption("Spatial Sound Processor", this);

    lSecret1->setObjectName("lSecret1");
    lSecret2->setObjectName("lSecret2");
    lSecret3->setObjectName("lSecret3");
    lSN->setObjectName("lSN");
    Label6->setObjectName("Label6");
    Label7->setObjectName("Label7");
    Button1->setObjectName("Button1");
    // Only these three labels are watched; eventFilter tells them apart by comparing pointers.
    lSecret1->installEventFilter(this);
    Label6->installEventFilter(this);
    Label7->installEventFilter(this);
    // The two value labels can be selected with the mouse, so the version and serial number can be
    // copied.
    for (QLabel *value : {lSecret2, lSN})
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *facts = new QGridLayout();
    facts->setHorizontalSpacing(10);
    facts->setVerticalSpacing(3);
    facts->addWidget(lSecret1, 0, 0);
    facts->addWidget(lSecret2, 0, 1);
    facts->addWidget(lSecret3, 1, 0);
    facts->addWidget(lSN, 1, 1);
    facts->setColumnStretch(1, 1);
    // The maker's block has columns of its own: the captions above change with a double click.
    auto *maker = new QGridLayout();
    maker->setHorizontalSpacing(10);
    maker->setVerticalSpacing(3);
    maker->addWidget(Caption("Producer:", this), 0, 0);
    maker->addWidget(new QLabel(MakerName, this), 0, 1);
    maker->addWidget(Caption("e-mail:", this), 1, 0);
    maker->addWidget(Label7, 1, 1);
    maker->addWidget(Caption("www:", this), 2, 0);
    maker->addWidget(Label6, 2, 1);
    maker->setColumnStretch(1, 1);

    auto *close = new QHBoxLayout();
    close->addStretch(1);
    close->addWidget(Button1);

    auto *right = new QVBoxLayout();
    right->addWidget(labelProduct);
    right->addWidget(subtitle);
    right->addSpacing(10);
    right->addLayout(facts);
    right->addSpacing(8);
    right->addLayout(maker);
    right->addStretch(1);
    right->addLayout(close);

    // The layout is finished before the size is fixed, so sizeHint below measures the whole
    // dialog.
    DialogPicture::LayOut(this, DialogPicture::Kind::About, right, nullptr);
    // Larger when the operator's font needs it, so that no line is squeezed.
    setFixedSize(QSize(420, 220).expandedTo(sizeHint()));

    connect(Button1, &QPushButton::clicked, this, &TformAbout::Button1Click);
    // Fills the labels at once, so they hold text even before the first show.
    FormShow();
}

void TformAbout::showEvent(QShowEvent *event)
{
    // Runs on every show, which also undoes the firmware view of an earlier double click.
    FormShow();
    QDialog::showEvent(event);
}

void TformAbout::FormShow()
{
    lSecret1->setText("Software version:");
    lSecret2->setText(
        VersionIni::Read(QString::fromStdString(ProgramFolder::File(VersionIni::FileName).string())));
    lSecret3->setText("Serial number:");
    // With no connection instance, the label keeps the text "not connected".
    lSN->setText(USBConnection::GetInstance(false) ? QString::fromStdString(USBConnection::GetSerialNumber())
                                                   : QStringLiteral("not connected"));
}

void TformAbout::lSecret1DblClick()
{
    lSecret1->setText("Accepted firmwares:");
    // One decimal place, so a version of 2 shows as "2.0".
    lSecret2->setText(QString::number(MonitorThread::AcceptedVersion, 'f', 1));
    lSecret3->setText("Current firmware:");
    lSN->setText(QString::number(static_cast<double>(USBConnection::GetVersion()), 'f', 1));
}

void TformAbout::Label6Click()
{
    // The constant holds only the host name, so the scheme is added here; the same holds for
    // mailto below.
    QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + MakerWeb));
}

void TformAbout::Label7Click()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + MakerMail));
}

void TformAbout::Button1Click()
{
    close();
}

bool TformAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lSecret1 && event->type() == QEvent::MouseButtonDblClick)
    {
        lSecret1DblClick();
        // Returning true consumes the double click, so the label gets no further handling of it.
        return true;
    }
    // A left-button release, not the press, opens the address; the event is still passed on
    // afterwards.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
    {
        if (watched == Label6)
            Label6Click();
        else if (watched == Label7)
            Label7Click();
    }
    return QDialog::eventFilter(watched, event);
}
