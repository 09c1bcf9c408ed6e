#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box "About Vantrel 418": the installed software version (version.ini in the program
// folder) and the serial number of the connected unit; a double click on the version's caption
// shows the accepted and the current firmware instead. The maker's web and e-mail labels open
// the address with the system's default handler.
class TformAbout : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char *MakerName = "Vantrel Audio Systems";
    static constexpr const char *MakerMail = "info@vantrel418.example";
    static constexpr const char *MakerWeb = "www.vantrel418.example";

    explicit TformAbout(QWidget *owner);

    void FormShow();
    void lSecret1DblClick();
    void Label6Click();
    void Label7Click();
    void Button1Click();

    QLabel *labelProduct;
    QLabel *lSecret1;
    QLabel *lSecret2;
    QLabel *lSecret3;
    QLabel *lSN;
    QLabel *Label6; // the web address
    QLabel *Label7; // the e-mail address
    QPushButton *Button1;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern TformAbout *formAbout;
