#pragma once

#include <QApplication>
#include <string>

// The program's application object. Its event dispatch is the program's exception handler: an
// exception that reaches the event loop is shown to the operator and the program ends, without
// running its normal close (so the settings are not written).
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the failure as an error message and ends the program: every running event loop
    // returns and the message loop does not start again.
    static void HandleException(const std::string &what);

    // Asks the program to end: the message loop ends, or does not start when it is not running
    // yet. Whoever ends this way does not write the settings.
    static void Terminate();
    static bool Terminated();
    // Ends the message loop normally (the main window has closed); nothing when it is not running.
    static void Quit();
    // For tests that run the program more than once in one process.
    static void ResetTerminated();
};
