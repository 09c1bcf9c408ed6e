/*
 * Runs worker steps on the GUI thread while the worker waits. Synchronize puts a Request from the
 * caller's stack on the queue, and Post blocks until RunPending marks it done. RunPending runs
 * each step outside the mutex and keeps any exception for the worker. WaitFor runs these steps
 * while it waits.
 */
#include "platform/GuiBridge.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <memory>

GuiBridge &GuiBridge::Instance()
{
    static GuiBridge *bridge = new GuiBridge();
    return *bridge;
}

GuiBridge::GuiBridge()
{
    // Queued RunPending calls then run on the application's thread, and thread() is what
    // Synchronize compares against.
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

bool GuiBridge::InWorkerStep()
{
    return Instance().stepDepth > 0;
}

void GuiBridge::Synchronize(const std::function<void()> &step)
{
    GuiBridge &bridge = Instance();
    if (QThread::currentThread() == bridge.thread())
    {
        step();
        return;
    }
    Request request{step, nullptr, false};
    // The request can live on this stack because Post returns only after done is set.
    bridge.Post(request);
    if (request.error)
        std::rethrow_exception(request.error);
}

void GuiBridge::Post(Request &request)
{
    std::unique_lock lock(mutex);
    queue.push_back(&request);
    // guiWake rouses a GUI thread blocked in WaitFor; the queued call serves one running its event
    // loop.
    guiWake.notify_all();
    QMetaObject::invokeMethod(this, &GuiBridge::RunPending, Qt::QueuedConnection);
    requestDone.wait(lock, [&request] { return request.done; });
}

void GuiBridge::RunPending()
{
    for (;;)
    {
        Request *request = nullptr;
        {
            std::lock_guard lock(mutex);
            if (queue.empty())
                return;
            request = queue.front();
            queue.pop_front();
        }
        ++stepDepth;
        try
        {
            request->step();
        }
        catch (...)
        {
            request->error = std::current_exception();
        }
        --stepDepth;
        {
            std::lock_guard lock(mutex);
            request->done = true;
            requestDone.notify_all();
        }
        // Emitted only when no step is running, since RunPending can run inside a step.
        if (stepDepth == 0)
            emit WorkerStepsEnded();
    }
}

void GuiBridge::WaitFor(QThread *thread)
{
    if (thread == nullptr)
        return;
    GuiBridge &bridge = Instance();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    const auto connection = connect(
        thread, &QThread::finished, thread,
        [&bridge, finished]
        {
            std::lock_guard lock(bridge.mutex);
            *finished = true;
            bridge.guiWake.notify_all();
        },
        Qt::DirectConnection);
    // A thread that finished before connect never signals, so it is checked afterwards.
    if (thread->isFinished() || !thread->isRunning())
        *finished = true;
    while (!*finished)
    {
        {
            std::unique_lock lock(bridge.mutex);
            bridge.guiWake.wait(lock, [&] { return *finished || !bridge.queue.empty(); });
        }
        bridge.RunPending();
    }
    disconnect(connection);
    thread->wait();
}
