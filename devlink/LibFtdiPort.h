#pragma once

#include "devlink/DriverPort.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class FtdiChip;

// The real unit on its FTDI USB interface, through libftdi1. Only devices with the unit's USB
// vendor and product ids are listed (0x0403:0x6001 unless VANTREL418_USB_IDS=VVVV:PPPP says
// otherwise), so that an unrelated USB serial adapter is never taken over. While the unit is open
// the kernel's serial driver is detached from it; closing reattaches it.
//
// Opening sets the chip's mode explicitly (normal, not bit-bang; 8 data bits, 1 stop bit, no
// parity; no flow control) and its latency timer to 2 ms, and starts a reader thread that moves
// what the chip receives, one USB read at a time, into a receive queue of 64 KiB; when the queue
// is full the oldest bytes go and Overflowed counts them. QueueStatus, Read and Purge work on that
// queue alone and never touch USB, so that the device link's lock is held for microseconds.
// Writes go out on the caller's thread. A read that fails for any reason but a time-out (the
// device unplugged) ends the reader, and every later call fails at once. Closing stops and joins
// the reader before the device is closed.
//
// Failures of listing, reading a serial number, opening and reading are told on standard error
// with libftdi's reason, so that missing access rights or another program holding the device
// can be told from a missing unit.
class DEVLINK_API LibFtdiPort final : public DriverPort
{
public:
    static constexpr int DefaultVendor = 0x0403;
    static constexpr int DefaultProduct = 0x6001;
    static constexpr std::size_t ReceiveQueueSize = 64 * 1024;
    static constexpr int LatencyMs = 2;

    // The unit through libftdi. Takes the USB ids from VANTREL418_USB_IDS when it holds a valid
    // pair.
    LibFtdiPort();
    // The same on another chip (a fake one in tests).
    explicit LibFtdiPort(std::shared_ptr<FtdiChip> chip);
    ~LibFtdiPort() override;
    LibFtdiPort(const LibFtdiPort &) = delete;
    LibFtdiPort &operator=(const LibFtdiPort &) = delete;

    bool ListCount(int &count) override;
    bool ListSerials(std::vector<std::string> &serials) override;
    bool OpenBySerial(const std::string &serial) override;
    void Close() override;
    bool Write(const unsigned char *bytes, std::size_t n, std::size_t &written) override;
    bool QueueStatus(std::size_t &waiting) override;
    bool Read(unsigned char *buffer, std::size_t n, std::size_t &read) override;
    // Drops what the queue holds; what the chip hands over afterwards is kept.
    bool Purge(bool receive, bool transmit) override;
    bool RealUnit() const override { return true; }

    int Vendor() const { return vendor; }
    int Product() const { return product; }
    // Received bytes dropped because the queue was full, since the port was opened.
    std::size_t Overflowed();
    // The device was lost while open (the reader ended on a failed read).
    bool Lost() const { return lost; }

    // Reads "VVVV:PPPP" (hexadecimal, an optional 0x on each); false, leaving the ids alone,
    // for anything else or for an id of 0.
    static bool ParseUsbIds(const char *text, int &vendor, int &product);

private:
    void ReadIds();
    int List(std::vector<std::string> &serials);
    void ReaderLoop();
    // Appends to the queue, dropping its oldest bytes when full. Caller holds queueLock.
    void Push(const unsigned char *bytes, std::size_t n);
    void Report(const std::string &what, int code, bool usbCode = false);

    std::shared_ptr<FtdiChip> chip;
    int vendor = DefaultVendor;
    int product = DefaultProduct;

    // Lock order: chipLock, then queueLock. chipLock serialises the chip calls of the callers
    // (the reader's reads run beside them); queueLock guards the queue and is held for copies.
    std::mutex chipLock;
    bool opened = false; // under chipLock
    std::thread reader;
    std::atomic<bool> stopping{false};
    std::atomic<bool> lost{false};

    std::mutex queueLock;
    std::vector<unsigned char> queue; // a ring of ReceiveQueueSize bytes
    std::size_t head = 0;             // the oldest byte
    std::size_t size = 0;
    std::size_t overflowed = 0;
    bool receiving = false; // open, and the queue in use
};
