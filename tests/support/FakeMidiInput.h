#pragma once

#include "platform/MidiInput.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A MIDI input for tests: lists the ports it is given and, while a port is open, delivers the
// injected messages one by one from a thread of its own, as a real input does. Close joins that
// thread. The shared state outlives the input, so a test keeps a handle after handing the input
// to the MIDI dispatcher.
class FakeMidiInput final : public MidiInput
{
public:
    struct State
    {
        std::mutex lock;
        std::condition_variable changed;
        std::vector<std::string> ports;
        int openPort = -1;
        int opens = 0;
        bool failOpen = false;
        std::deque<std::vector<unsigned char>> pending;
        bool delivering = false;
        std::size_t delivered = 0;
    };

    explicit FakeMidiInput(std::vector<std::string> ports = {"Fake MIDI In 1", "Fake MIDI In 2"});
    ~FakeMidiInput() override;

    std::vector<std::string> PortNames() override;
    bool Open(int index, Callback callback) override;
    void Close() override;

    const std::shared_ptr<State> &Shared() const { return state; }

    // Queues a message for delivery (dropped when no port is open).
    static void Inject(State &state, std::vector<unsigned char> message);
    // Returns when every injected message has been delivered and its callback has returned.
    static void WaitDelivered(State &state);

private:
    void Run(Callback callback);

    std::shared_ptr<State> state = std::make_shared<State>();
    std::thread thread;
    bool stop = false; // under state->lock
};
