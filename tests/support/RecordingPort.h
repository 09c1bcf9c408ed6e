#pragma once

#include "devlink/DriverPort.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// A driver port that passes every call on to another port and records the writes and the number
// of driver calls. It can make writes fail or come up short.
class RecordingPort final : public DriverPort
{
public:
    enum class WriteMode
    {
        Normal,
        Fail,  // the driver call fails, nothing goes out
        Short, // only half of the bytes go out
    };

    // Shared by the test and the port, which the device link owns.
    struct Log
    {
        std::mutex lock;
        std::vector<std::vector<unsigned char>> writes; // the bytes that reached the inner port
        int calls = 0;                                  // driver calls of every kind
        std::atomic<WriteMode> mode = WriteMode::Normal;

        std::vector<std::vector<unsigned char>> Writes();
        int Calls();
        void Clear();
    };

    RecordingPort(std::unique_ptr<DriverPort> inner, std::shared_ptr<Log> log);

    bool ListCount(int &count) override;
    bool ListSerials(std::vector<std::string> &serials) override;
    bool OpenBySerial(const std::string &serial) override;
    void Close() override;
    bool Write(const unsigned char *bytes, std::size_t n, std::size_t &written) override;
    bool QueueStatus(std::size_t &waiting) override;
    bool Read(unsigned char *buffer, std::size_t n, std::size_t &read) override;
    bool Purge(bool receive, bool transmit) override;
    bool RealUnit() const override { return inner->RealUnit(); }

private:
    void Count();

    std::unique_ptr<DriverPort> inner;
    std::shared_ptr<Log> log;
};
