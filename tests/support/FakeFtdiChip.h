#pragma once

#include "devlink/DeviceClock.h"
#include "devlink/DriverPort.h"
#include "devlink/FtdiChip.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class VirtualClock;

// A USB FTDI chip as libftdi1 sees it, in front of a unit reached through `wire` (the simulated
// unit's port): what the unit sends goes into the chip's receive buffer of 256 bytes, and what
// does not fit is lost (Overrun counts it). A USB read waits for the latency timer (16 ms until
// the port sets it), then hands over the buffer in packets of 64 bytes, each two status bytes
// and at most 62 data bytes, the last one short; a read of libftdi asks for chunks of 4096 bytes
// and goes on reading while reads bring data, as ftdi_read_data does. Opening resets the chip:
// what the unit sent before is lost. The cable can be pulled at any moment, and list, serial and
// open failures can be set.
//
// With a VirtualClock, the thread that first reads after an open (the port's reader) waits for
// the virtual time as an enlisted thread of the clock, so that every run sees the same bytes at
// the same times; any other thread that reads moves the time itself, as a sleep would. With
// another clock the waits are real.
class FakeFtdiChip final : public FtdiChip
{
public:
    static constexpr std::size_t ReceiveBufferSize = 256;
    static constexpr int PacketSize = 64;
    static constexpr int PacketData = PacketSize - 2;
    static constexpr int ChunkSize = 4096;
    static constexpr int DefaultLatencyMs = 16;

    FakeFtdiChip(std::unique_ptr<DriverPort> wire, std::shared_ptr<DeviceClock> clock, int vendor = 0x0403,
                 int product = 0x6001);
    ~FakeFtdiChip() override;

    int FindAll(int vendor, int product, std::vector<Listed> &devices) override;
    int Open(int vendor, int product, const std::string &serial) override;
    int Close() override;
    int ResetBitMode() override;
    int SetLineProperty8N1() override;
    int SetFlowControlNone() override;
    int SetLatencyTimer(int ms) override;
    int ReadData(unsigned char *buffer, int size) override;
    int ReadBufferRemaining() override;
    void CancelRead() override;
    int WriteData(const unsigned char *bytes, int size) override;
    std::string ErrorString() override;

    // The cable: pulled, every USB call fails and nothing is listed; an open handle stays dead
    // until it is closed, even when the cable is back.
    void Unplug();
    void Replug();
    // The next list, serial-number reads or opens fail with the code and libftdi's text (code 0:
    // no failure).
    void FailList(int code, const std::string &text);
    void FailSerials(int code, const std::string &text);
    void FailOpen(int code, const std::string &text);

    bool IsOpen();
    int LatencyMs();
    // The port set the normal mode, 8N1 and no flow control since the chip was plugged in.
    bool NormalMode();
    bool Line8N1();
    bool FlowControlOff();
    // Bytes lost in the chip's receive buffer.
    std::size_t Overrun();
    // USB reads made, and those made on threads other than the enlisted reader.
    int UsbReads();
    int UsbReadsOffReader();

private:
    struct Transfer
    {
        int code = 0; // negative: the read failed
        std::vector<unsigned char> raw;
    };

    Transfer UsbRead();
    // Takes what the unit has sent into the receive buffer. Caller holds lock.
    bool Pull();
    bool WaitFor(DeviceClock::Duration deadline);
    int Fail(int code, const std::string &text);
    bool ReaderThread();

    std::unique_ptr<DriverPort> wire;
    std::shared_ptr<DeviceClock> clock;
    std::shared_ptr<VirtualClock> virtualClock;
    const int vendor;
    const int product;

    std::mutex lock;
    std::condition_variable wake; // real-time waits
    std::atomic<bool> cancel{false};
    bool open = false;
    bool plugged = true;
    bool dead = false; // the open handle lost its device
    bool readerPending = false;
    int latencyMs = DefaultLatencyMs;
    bool normalMode = false;
    bool line8N1 = false;
    bool flowControlOff = false;
    DeviceClock::Duration lastPacket{};
    std::deque<unsigned char> received; // the chip's receive buffer
    std::size_t overrun = 0;
    int usbReads = 0;
    int usbReadsOffReader = 0;
    std::string error;
    int listFailure = 0;
    std::string listText;
    int serialFailure = 0;
    std::string serialText;
    int openFailure = 0;
    std::string openText;

    // libftdi's read buffer: the rest of the last USB read.
    std::vector<unsigned char> readBuffer;
    std::size_t readOffset = 0;
    std::size_t readRemaining = 0;
};
