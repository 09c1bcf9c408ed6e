/*
 * Fake FTDI chip for tests, answering libftdi-like calls with negative codes and error text kept
 * for ErrorString. Configuration calls only record flags the test can query. Reads pull bytes from
 * a DriverPort into a bounded receive buffer, frame them as USB packets each led by two status
 * bytes, and ReadData strips those bytes again. Faults come from FailList, FailSerials, FailOpen,
 * Unplug and wire failures; a failure marks an open chip dead until it is closed and reopened.
 * With a VirtualClock, latency waits move virtual time, and the first thread to read after Open
 * becomes the reader the clock waits on. All state sits under one mutex, which is released during
 * waits.
 */
#include "tests/support/FakeFtdiChip.h"

#include "devlink/VirtualClock.h"

#include <algorithm>
#include <chrono>
#include <libusb.h>

namespace
{

// libftdi's code for a call on a context without an open device.
constexpr int Unavailable = -666;
// The status bytes that lead every packet: modem status, then line status.
constexpr unsigned char ModemStatus = 0x01;
constexpr unsigned char LineStatus = 0x60;

// The chip whose reader this thread is, on a virtual clock; the thread leaves the clock when it
// ends.
struct Participation
{
    // Set only by ReadData on the thread that claims the reader role. The destructor runs at
    // thread exit and calls Leave, balancing the Enlist made by Open.
    std::shared_ptr<VirtualClock> clock;
    // Lets ReaderThread tell which chip this thread reads for when several chips share one clock.
    const void *chip = nullptr;

    ~Participation()
    {
        if (clock)
            clock->Leave();
    }
};

// thread_local, so each thread has its own role, and the clock is left when that thread ends.
thread_local Participation participation;

} // namespace

// A null clock falls back to DeviceClock::Current(). The initializer reads this->clock because the
// parameter has already been moved from. virtualClock is non-null only for a VirtualClock, and
// that selects every virtual-time path.
FakeFtdiChip::FakeFtdiChip(std::unique_ptr<DriverPort> wire, std::shared_ptr<DeviceClock> clock, int vendor,
                           int product)
    : wire(std::move(wire)), clock(clock ? std::move(clock) : DeviceClock::Current()),
      virtualClock(std::dynamic_pointer_cast<VirtualClock>(this->clock)), vendor(vendor), product(product)
{
}

FakeFtdiChip::~FakeFtdiChip()
{
    // Closing here closes the wire and balances a pending Enlist.
    Close();
}

// Callers already hold the lock. Returning the code lets each failure be a single return
// statement.
int FakeFtdiChip::Fail(int code, const std::string &text)
{
    error = text;
    return code;
}

// An injected list failure wins over everything else. A chip that is unplugged or has other ids
// gives 0 devices, not an error. With FailSerials, each entry gets an empty serial and the failure
// status, and the count is still returned.
int FakeFtdiChip::FindAll(int vendorWanted, int productWanted, std::vector<Listed> &devices)
{
    std::lock_guard guard(lock);
    devices.clear();
    if (listFailure != 0)
        return Fail(listFailure, listText);
    if (!plugged || vendorWanted != vendor || productWanted != product)
        return 0;
    std::vector<std::string> serials;
    if (!wire->ListSerials(serials))
        return Fail(-5, "libusb_get_device_list() failed");
    for (const auto &serial : serials)
    {
        Listed listed;
        listed.serial = serialFailure != 0 ? std::string() : serial;
        listed.status = serialFailure;
        devices.push_back(listed);
    }
    if (serialFailure != 0)
        error = serialText;
    return static_cast<int>(devices.size());
}

// A second Open while open fails with -5. A successful open clears buffers, dead and cancel,
// starts the latency timer now and, on a virtual clock, enlists right away with the reader still
// unclaimed.
int FakeFtdiChip::Open(int vendorWanted, int productWanted, const std::string &serial)
{
    std::lock_guard guard(lock);
    if (open)
        return Fail(-5, "unable to claim usb device. Make sure the default FTDI driver is not in use");
    if (openFailure != 0)
        return Fail(openFailure, openText);
    if (!plugged || vendorWanted != vendor || productWanted != product || !wire->OpenBySerial(serial))
        return Fail(-3, "device not found");
    // The reset on open: nothing the unit sent before reaches the host.
    received.clear();
    readBuffer.clear();
    readOffset = 0;
    readRemaining = 0;
    open = true;
    dead = false;
    cancel = false;
    lastPacket = clock->Now();
    if (virtualClock)
    {
        virtualClock->Enlist();
        readerPending = true;
    }
    return 0;
}

// Calling Close again is harmless. It leaves the clock only if no thread has claimed the reader
// role yet; a claimed reader leaves through its Participation when its thread ends.
int FakeFtdiChip::Close()
{
    std::lock_guard guard(lock);
    if (!open)
        return 0;
    wire->Close();
    open = false;
    received.clear();
    if (readerPending)
    {
        readerPending = false;
        virtualClock->Leave();
    }
    return 0;
}

// This and the next two calls share a pattern: Unavailable when closed, -1 when dead or unplugged,
// otherwise a recorded flag.
int FakeFtdiChip::ResetBitMode()
{
    std::lock_guard guard(lock);
    if (!open)
        return Fail(Unavailable, "USB device unavailable");
    if (dead || !plugged)
        return Fail(-1, "unable to configure bitbang mode. Perhaps not a BM/2232C type chip?");
    normalMode = true;
    return 0;
}

int FakeFtdiChip::SetLineProperty8N1()
{
    std::lock_guard guard(lock);
    if (!open)
        return Fail(Unavailable, "USB device unavailable");
    if (dead || !plugged)
        return Fail(-1, "Setting new line property failed");
    line8N1 = true;
    return 0;
}

int FakeFtdiChip::SetFlowControlNone()
{
    std::lock_guard guard(lock);
    if (!open)
        return Fail(Unavailable, "USB device unavailable");
    if (dead || !plugged)
        return Fail(-1, "set flow control failed");
    flowControlOff = true;
    return 0;
}

int FakeFtdiChip::SetLatencyTimer(int ms)
{
    std::lock_guard guard(lock);
    // The range is checked before the open state, so 0 or 256 fails with -1 even on a closed chip.
    // A dead chip gives -2 here.
    if (ms < 1 || ms > 255)
        return Fail(-1, "latency out of range. Only valid for 1-255");
    if (!open)
        return Fail(Unavailable, "USB device unavailable");
    if (dead || !plugged)
        return Fail(-2, "unable to set latency timer");
    latencyMs = ms;
    return 0;
}

bool FakeFtdiChip::ReaderThread()
{
    // Always false on a real clock. True only on the thread that claimed this chip's reader role.
    return virtualClock && participation.clock == virtualClock && participation.chip == this;
}

// Returns false when cancelled and true when the deadline is reached. It must be called without
// the lock. On a real clock the deadline is read as a steady_clock offset from its epoch.
bool FakeFtdiChip::WaitFor(DeviceClock::Duration deadline)
{
    if (ReaderThread())
        return virtualClock->WaitUntil(deadline, [this] { return cancel.load(); });
    if (virtualClock)
    {
        // Any other thread waits as a sleep does: by moving the time.
        if (cancel)
            return false;
        // No reader is waiting on this thread's behalf, so the caller moves time forward itself.
        virtualClock->Advance(deadline - virtualClock->Now());
        return true;
    }
    std::unique_lock guard(lock);
    const auto due = std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(deadline));
    // wait_until returns the predicate's value, so true means cancelled.
    return !wake.wait_until(guard, due, [this] { return cancel.load(); });
}

// The caller holds the lock. Everything queued on the wire is drained. Bytes beyond
// ReceiveBufferSize are dropped and counted in overrun, and a failed query or read returns false,
// which UsbRead treats as device loss.
bool FakeFtdiChip::Pull()
{
    std::size_t waiting = 0;
    if (!wire->QueueStatus(waiting))
        return false;
    if (waiting == 0)
        return true;
    std::vector<unsigned char> bytes(waiting);
    std::size_t got = 0;
    if (!wire->Read(bytes.data(), waiting, got))
        return false;
    for (std::size_t i = 0; i < got; ++i)
    {
        if (received.size() < ReceiveBufferSize)
            received.push_back(bytes[i]);
        else
            ++overrun;
    }
    return true;
}

FakeFtdiChip::Transfer FakeFtdiChip::UsbRead()
{
    DeviceClock::Duration deadline{};
    {
        std::lock_guard guard(lock);
        if (!open)
            return {Fail(Unavailable, "USB device unavailable"), {}};
        if (dead || !plugged)
            return {Fail(LIBUSB_ERROR_NO_DEVICE, "usb bulk read failed"), {}};
        // The chip answers when its latency timer runs out.
        deadline = std::max(lastPacket + std::chrono::milliseconds(latencyMs), clock->Now());
    }
    // The lock is released so CancelRead and Unplug can run meanwhile, which is why the state is
    // checked again.
    const bool waited = WaitFor(deadline);
    std::lock_guard guard(lock);
    if (!open)
        return {Fail(Unavailable, "USB device unavailable"), {}};
    if (!waited)
        return {0, {ModemStatus, LineStatus}};
    if (dead || !plugged || !Pull())
    {
        dead = true;
        return {Fail(LIBUSB_ERROR_NO_DEVICE, "usb bulk read failed"), {}};
    }
    ++usbReads;
    if (!ReaderThread())
        ++usbReadsOffReader;
    lastPacket = clock->Now();
    Transfer transfer;
    int packets = 0;
    bool lastFull = false;
    // At most ChunkSize/PacketSize packets go out, each two status bytes plus up to PacketData
    // data bytes. One and a half PacketData of data make one full packet and one half packet.
    while (!received.empty() && packets < ChunkSize / PacketSize)
    {
        const std::size_t n = std::min<std::size_t>(PacketData, received.size());
        transfer.raw.push_back(ModemStatus);
        transfer.raw.push_back(LineStatus);
        transfer.raw.insert(transfer.raw.end(), received.begin(), received.begin() + static_cast<std::ptrdiff_t>(n));
        received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(n));
        lastFull = n == PacketData;
        ++packets;
    }
    // A read ends with a short packet: only the status bytes when the data filled the last one.
    if ((packets == 0 || lastFull) && packets < ChunkSize / PacketSize)
    {
        transfer.raw.push_back(ModemStatus);
        transfer.raw.push_back(LineStatus);
    }
    return transfer;
}

// Each call first claims the reader role if it is free, then serves from leftover bytes. Otherwise
// it copies what is left and keeps reading until the request is filled, a transfer is empty, or a
// read fails. Surplus is kept for the next call.
int FakeFtdiChip::ReadData(unsigned char *buffer, int size)
{
    if (virtualClock && !ReaderThread())
    {
        std::lock_guard guard(lock);
        if (readerPending)
        {
            // The first thread that reads after the open is the reader the clock counts on.
            readerPending = false;
            participation.clock = virtualClock;
            participation.chip = this;
        }
    }
    if (size <= 0)
        return 0;
    const auto wanted = static_cast<std::size_t>(size);
    std::size_t offset = 0;
    {
        std::lock_guard guard(lock);
        if (wanted <= readRemaining)
        {
            std::copy_n(readBuffer.begin() + static_cast<std::ptrdiff_t>(readOffset), wanted, buffer);
            readOffset += wanted;
            readRemaining -= wanted;
            return size;
        }
        std::copy_n(readBuffer.begin() + static_cast<std::ptrdiff_t>(readOffset), readRemaining, buffer);
        offset = readRemaining;
        readRemaining = 0;
        readOffset = 0;
    }
    for (;;)
    {
        Transfer transfer = UsbRead();
        if (transfer.code < 0)
            return transfer.code;
        // Status only, because there was no data or the wait was cancelled, so the call returns
        // what has been copied, possibly 0.
        if (transfer.raw.size() <= 2)
            return static_cast<int>(offset);
        std::vector<unsigned char> data;
        // Each PacketSize slice loses its two leading status bytes. A slice holding only status
        // adds nothing.
        for (std::size_t at = 0; at < transfer.raw.size(); at += PacketSize)
        {
            const std::size_t end = std::min(at + PacketSize, transfer.raw.size());
            if (end > at + 2)
                data.insert(data.end(), transfer.raw.begin() + static_cast<std::ptrdiff_t>(at + 2),
                            transfer.raw.begin() + static_cast<std::ptrdiff_t>(end));
        }
        if (offset + data.size() <= wanted)
        {
            std::copy(data.begin(), data.end(), buffer + offset);
            offset += data.size();
            if (offset == wanted)
                return size;
            continue;
        }
        // For example, wanted 10, offset 4 and 20 data bytes: 6 are copied, and the 20 are kept
        // with offset 6 and 14 remaining.
        const std::size_t part = wanted - offset;
        std::copy_n(data.begin(), part, buffer + offset);
        std::lock_guard guard(lock);
        readBuffer = std::move(data);
        readOffset = part;
        readRemaining = readBuffer.size() - part;
        return size;
    }
}

// Bytes already taken over USB but not yet handed out by ReadData.
int FakeFtdiChip::ReadBufferRemaining()
{
    std::lock_guard guard(lock);
    return static_cast<int>(readRemaining);
}

// cancel is set under the lock before waking, so a waiter on either the condition variable or the
// virtual clock sees it.
void FakeFtdiChip::CancelRead()
{
    {
        std::lock_guard guard(lock);
        cancel = true;
    }
    wake.notify_all();
    if (virtualClock)
        virtualClock->Interrupt();
}

int FakeFtdiChip::WriteData(const unsigned char *bytes, int size)
{
    std::lock_guard guard(lock);
    if (!open)
        return Fail(Unavailable, "USB device unavailable");
    std::size_t written = 0;
    // A negative size writes nothing. A failure marks the chip dead, so later reads fail as well.
    if (dead || !plugged || !wire->Write(bytes, static_cast<std::size_t>(std::max(size, 0)), written))
    {
        dead = true;
        return Fail(-1, "usb bulk write failed");
    }
    return static_cast<int>(written);
}

std::string FakeFtdiChip::ErrorString()
{
    std::lock_guard guard(lock);
    return error;
}

// Marks dead only an open chip. While unplugged, FindAll lists nothing and Open fails. Replug does
// not clear dead; an open chip needs Close and Open again.
void FakeFtdiChip::Unplug()
{
    std::lock_guard guard(lock);
    plugged = false;
    if (open)
        dead = true;
}

void FakeFtdiChip::Replug()
{
    std::lock_guard guard(lock);
    plugged = true;
}

// Injected failures persist until set again with code 0.
void FakeFtdiChip::FailList(int code, const std::string &text)
{
    std::lock_guard guard(lock);
    listFailure = code;
    listText = text;
}

void FakeFtdiChip::FailSerials(int code, const std::string &text)
{
    std::lock_guard guard(lock);
    serialFailure = code;
    serialText = text;
}

void FakeFtdiChip::FailOpen(int code, const std::string &text)
{
    std::lock_guard guard(lock);
    openFailure = code;
    openText = text;
}

bool FakeFtdiChip::IsOpen()
{
    std::lock_guard guard(lock);
    return open;
}

int FakeFtdiChip::LatencyMs()
{
    std::lock_guard guard(lock);
    return latencyMs;
}

bool FakeFtdiChip::NormalMode()
{
    std::lock_guard guard(lock);
    return normalMode;
}

bool FakeFtdiChip::Line8N1()
{
    std::lock_guard guard(lock);
    return line8N1;
}

bool FakeFtdiChip::FlowControlOff()
{
    std::lock_guard guard(lock);
    return flowControlOff;
}

// Bytes Pull dropped because the receive buffer was full.
std::size_t FakeFtdiChip::Overrun()
{
    std::lock_guard guard(lock);
    return overrun;
}

// Counts reads that got past the wait and the pull; UsbReadsOffReader counts those made on a
// thread other than the reader.
int FakeFtdiChip::UsbReads()
{
    std::lock_guard guard(lock);
    return usbReads;
}

int FakeFtdiChip::UsbReadsOffReader()
{
    std::lock_guard guard(lock);
    return usbReadsOffReader;
}
