#include "platform/Application.h"

#include "platform/OperatorMessages.h"

#include <QThread>
#include <atomic>
#include <exception>

namespace
{

std::atomic<bool> terminated{false};
bool handling = false;

// Ends the running event loops; a loop that has not started is kept from running by Terminated().
void EndEventLoops()
{
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(1);
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try
    {
        return QApplication::notify(receiver, event);
    }
    catch (const std::exception &error)
    {
        HandleException(error.what());
    }
    catch (...)
    {
        HandleException("Unknown error.");
    }
    return false;
}

void Application::HandleException(const std::string &what)
{
    terminated = true;
    // The message box runs an event loop of its own, which may meet further failures: only the
    // first one is shown. The loops end after the box, since an ended loop starts no box.
    if (!handling)
    {
        handling = true;
        try
        {
            OperatorMessages::Current().Error(what);
        }
        catch (...)
        {
        }
        handling = false;
    }
    EndEventLoops();
}

void Application::Terminate()
{
    terminated = true;
    EndEventLoops();
}

void Application::Quit()
{
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

bool Application::Terminated()
{
    return terminated;
}

void Application::ResetTerminated()
{
    terminated = false;
}
