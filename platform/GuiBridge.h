#pragma once

#include <QObject>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

class QThread;

// Runs steps of worker threads on the GUI thread. A worker calls Synchronize and waits until its
// step has run there. The GUI thread never joins such a worker plainly: WaitFor keeps running the
// steps that workers hand over while it waits, so ending a worker that is itself waiting for the
// GUI can never deadlock.
//
// Lock order: `mutex` guards only the request queue and is never held while a step runs.
class GuiBridge : public QObject
{
    Q_OBJECT

public:
    // The bridge of the GUI thread; the first call must come from the GUI thread.
    static GuiBridge &Instance();

    // Runs `step` on the GUI thread and returns when it has run; on the GUI thread it runs at
    // once. An exception that the step throws is thrown again here, in the caller's thread.
    static void Synchronize(const std::function<void()> &step);

    // On the GUI thread: returns when `thread` has finished, running every step that workers hand
    // over meanwhile.
    static void WaitFor(QThread *thread);

    // True while the GUI thread runs a worker's step (a question, a message, a dialog): the
    // worker waits for it, so nothing may wait for that worker now.
    static bool InWorkerStep();

signals:
    // The last running worker step has returned.
    void WorkerStepsEnded();

private:
    struct Request
    {
        std::function<void()> step;
        std::exception_ptr error;
        bool done = false;
    };

    GuiBridge();
    void Post(Request &request);
    void RunPending();

    std::mutex mutex;
    std::condition_variable requestDone;
    std::condition_variable guiWake;
    std::deque<Request *> queue;
    int stepDepth = 0;
};
