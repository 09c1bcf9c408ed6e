/*
 * Delivers injected messages on a worker thread that Open starts and Close joins. The test and the
 * worker meet on the shared State's mutex and condition variable: pending is the queue, and
 * delivering marks a callback in progress.
 */
#include "tests/support/FakeMidiInput.h"

FakeMidiInput::FakeMidiInput(std::vector<std::string> ports)
{
    state->ports = std::move(ports);
}

FakeMidiInput::~FakeMidiInput()
{
    Close();
}

std::vector<std::string> FakeMidiInput::PortNames()
{
    std::lock_guard guard(state->lock);
    return state->ports;
}

bool FakeMidiInput::Open(int index, Callback callback)
{
    // Joins any earlier worker first, so at most one thread delivers at a time.
    Close();
    std::lock_guard guard(state->lock);
    if (state->failOpen || index < 0 || index >= static_cast<int>(state->ports.size()))
        return false;
    state->openPort = index;
    ++state->opens;
    stop = false;
    thread = std::thread([this, callback = std::move(callback)] { Run(callback); });
    return true;
}

void FakeMidiInput::Close()
{
    {
        std::lock_guard guard(state->lock);
        stop = true;
        state->openPort = -1;
        state->changed.notify_all();
    }
    // Joined outside the lock, since the worker needs the lock to see stop and leave.
    if (thread.joinable())
        thread.join();
    std::lock_guard guard(state->lock);
    // Messages still queued when the worker stopped are dropped, and the notify lets WaitDelivered
    // return.
    state->pending.clear();
    state->changed.notify_all();
}

void FakeMidiInput::Run(Callback callback)
{
    std::unique_lock guard(state->lock);
    for (;;)
    {
        state->changed.wait(guard, [&] { return stop || !state->pending.empty(); });
        if (stop)
            return;
        std::vector<unsigned char> message = std::move(state->pending.front());
        state->pending.pop_front();
        state->delivering = true;
        // Unlocked while the callback runs, so the callback may inject and the test may queue more
        // without deadlock.
        guard.unlock();
        callback(message.data(), message.size());
        guard.lock();
        state->delivering = false;
        ++state->delivered;
        state->changed.notify_all();
    }
}

void FakeMidiInput::Inject(State &state, std::vector<unsigned char> message)
{
    std::lock_guard guard(state.lock);
    if (state.openPort < 0)
        return;
    state.pending.push_back(std::move(message));
    state.changed.notify_all();
}

void FakeMidiInput::WaitDelivered(State &state)
{
    std::unique_lock guard(state.lock);
    state.changed.wait(guard, [&] { return state.openPort < 0 || (state.pending.empty() && !state.delivering); });
}
