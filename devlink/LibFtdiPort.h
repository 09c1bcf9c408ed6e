#pragma once

#include "devlink/DriverPort.h"

#include <deque>
#include <mutex>

struct ftdi_context;

// The real unit on its FTDI USB interface, through libftdi1. Only devices with the unit's USB
// vendor and product ids are listed (0x0403:0x6001 unless VANTREL418_USB_IDS=VVVV:PPPP says
// otherwise), so that an unrelated USB serial adapter is never taken over. While the unit is open
// the kernel's serial driver is detached from it; closing reattaches it. libftdi cannot tell how
// many received bytes wait, so the port keeps a receive queue of its own, filled by short reads.
// A libftdi context is not thread-safe: every call runs under one lock.
class DEVLINK_API LibFtdiPort final : public DriverPort
{
public:
    static constexpr int DefaultVendor = 0x0403;
    static constexpr int DefaultProduct = 0x6001;

    // Takes the USB ids from VANTREL418_USB_IDS when it holds a valid pair.
    LibFtdiPort();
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
    bool Purge(bool receive, bool transmit) override;

    int Vendor() const { return vendor; }
    int Product() const { return product; }

    // Reads "VVVV:PPPP" (hexadecimal, an optional 0x on each); false, leaving the ids alone,
    // for anything else or for an id of 0.
    static bool ParseUsbIds(const char *text, int &vendor, int &product);

private:
    bool Context();
    bool Pump();

    std::mutex lock;
    ftdi_context *context = nullptr;
    bool opened = false;
    int vendor = DefaultVendor;
    int product = DefaultProduct;
    std::deque<unsigned char> received;
};
