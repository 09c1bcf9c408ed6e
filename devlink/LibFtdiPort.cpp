/*
 * Drives a unit through an FtdiChip: it lists and opens units with the configured USB ids, then a
 * reader thread pulls the chip's data into a ring that Read, QueueStatus and Purge serve from.
 * chipLock serialises listing, opening, closing and writing. queueLock guards the ring, head,
 * size, the overflow count and receiving, which the reader thread and callers share. OpenBySerial
 * sets up the chip and starts the reader last, and Close stops and joins it before closing the
 * chip; stopping and lost are atomics the reader checks or sets without a lock.
 */
#include "devlink/LibFtdiPort.h"

#include "devlink/HexDigit.h"
#include "devlink/LibFtdiChip.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libusb.h>
#include <limits>

namespace
{

// libftdi reads the chip in chunks of this size; a chunk holds 64 packets of 62 data bytes.
constexpr int ChunkSize = 4096;

// Accepts one to four hex digits in [begin, end) after an optional 0x, so a value is at most
// 0xFFFF: "0403" and "0x403" both give 0x403, while "0x" alone keeps its x as a digit and fails.
// id is written only on success.
bool ParseId(const char *begin, const char *end, int &id)
{
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X'))
        begin += 2;
    if (begin == end || end - begin > 4)
        return false;
    int value = 0;
    for (const char *c = begin; c != end; ++c)
    {
        const int digit = HexDigit(*c);
        if (digit < 0)
            return false;
        value = value * 16 + digit;
    }
    if (value == 0)
        return false;
    id = value;
    return true;
}

// A read that timed out or was interrupted is tried again; any other failure means the device
// is gone or broken.
bool Transient(int code)
{
    return code == LIBUSB_ERROR_TIMEOUT || code == LIBUSB_ERROR_INTERRUPTED;
}

} // namespace

LibFtdiPort::LibFtdiPort() : chip(std::make_shared<LibFtdiChip>())
{
    ReadIds();
}

LibFtdiPort::LibFtdiPort(std::shared_ptr<FtdiChip> chip) : chip(std::move(chip))
{
    ReadIds();
}

LibFtdiPort::~LibFtdiPort()
{
    Close();
}

void LibFtdiPort::ReadIds()
{
    if (const char *ids = std::getenv("VANTREL418_USB_IDS"); ids != nullptr && *ids != '\0')
    {
        if (!ParseUsbIds(ids, vendor, product))
            std::fprintf(stderr, "VANTREL418_USB_IDS=%s is no VVVV:PPPP pair; using %04x:%04x\n", ids, vendor,
                         product);
    }
}

bool LibFtdiPort::ParseUsbIds(const char *text, int &vendorOut, int &productOut)
{
    if (text == nullptr)
        return false;
    // The first colon splits the pair and the product part runs to the end, so any extra text
    // after it makes that part too long or non-hex and the pair fails.
    const char *colon = std::strchr(text, ':');
    if (colon == nullptr)
        return false;
    int v = 0;
    int p = 0;
    // Both ids are parsed before either output is written, so a bad product leaves a valid vendor
    // unwritten too.
    if (!ParseId(text, colon, v) || !ParseId(colon + 1, colon + std::strlen(colon), p))
        return false;
    vendorOut = v;
    productOut = p;
    return true;
}

void LibFtdiPort::Report(const std::string &what, int code, bool usbCode)
{
    std::string reason = chip->ErrorString();
    // A failed read returns libusb's own code, which libftdi does not put into words.
    if (usbCode)
        reason += std::string(reason.empty() ? "" : ": ") + libusb_error_name(code);
    std::fprintf(stderr, "devlink: %s failed: %s (%d)\n", what.c_str(), reason.c_str(), code);
}

// Caller holds chipLock.
int LibFtdiPort::List(std::vector<std::string> &serials)
{
    std::vector<FtdiChip::Listed> devices;
    const int found = chip->FindAll(vendor, product, devices);
    if (found < 0)
    {
        char ids[16];
        std::snprintf(ids, sizeof ids, "%04x:%04x", vendor, product);
        Report(std::string("listing the USB devices ") + ids, found);
        return found;
    }
    // serials is cleared only after a successful listing, so a failure leaves the caller's vector
    // as it was.
    serials.clear();
    for (const auto &device : devices)
    {
        // A unit whose serial number cannot be read (no access right) is listed without one;
        // opening it then fails.
        if (device.status < 0)
            Report("reading the serial number of a unit", device.status);
        // An empty string keeps one entry per found device, so the returned count and the serial
        // positions stay aligned.
        serials.push_back(device.status < 0 ? std::string() : device.serial);
    }
    return static_cast<int>(devices.size());
}

bool LibFtdiPort::ListCount(int &count)
{
    std::lock_guard guard(chipLock);
    std::vector<std::string> serials;
    const int found = List(serials);
    if (found < 0)
        return false;
    count = found;
    return true;
}

bool LibFtdiPort::ListSerials(std::vector<std::string> &serials)
{
    std::lock_guard guard(chipLock);
    std::vector<std::string> listed;
    if (List(listed) < 0)
        return false;
    serials = std::move(listed);
    return true;
}

bool LibFtdiPort::OpenBySerial(const std::string &serial)
{
    std::lock_guard guard(chipLock);
    if (opened)
        return false;
    const int result = chip->Open(vendor, product, serial);
    if (result < 0)
    {
        Report("opening the unit \"" + serial + "\"", result);
        return false;
    }
    // Whatever a program before left set: the normal mode, 8N1 without flow control, and a short
    // latency, so that a few bytes reach the host within 2 ms instead of 16.
    const std::pair<const char *, int (FtdiChip::*)()> settings[] = {
        {"setting the chip's normal mode", &FtdiChip::ResetBitMode},
        {"setting the chip's line to 8N1", &FtdiChip::SetLineProperty8N1},
        {"switching the chip's flow control off", &FtdiChip::SetFlowControlNone},
    };
    for (const auto &[what, call] : settings)
    {
        // The settings run in order through member pointers; the first failure closes the chip and
        // returns with opened still false, so no reader starts.
        if (const int code = ((*chip).*call)(); code < 0)
        {
            Report(what, code);
            chip->Close();
            return false;
        }
    }
    if (const int code = chip->SetLatencyTimer(LatencyMs); code < 0)
    {
        Report("setting the chip's latency timer", code);
        chip->Close();
        return false;
    }
    {
        // The ring is sized and emptied, and overflowed reset, under queueLock before receiving
        // turns true, so no caller sees bytes or counts from the previous session.
        std::lock_guard queued(queueLock);
        queue.assign(ReceiveQueueSize, 0);
        head = 0;
        size = 0;
        overflowed = 0;
        receiving = true;
    }
    // Both flags are reset before the thread starts, otherwise the new reader would exit at once
    // or every call would still fail after an earlier loss.
    stopping = false;
    lost = false;
    opened = true;
    // The reader captures this and starts only after every setting succeeded; Close, also run by
    // the destructor, must join it before the object goes.
    reader = std::thread([this] { ReaderLoop(); });
    return true;
}

void LibFtdiPort::ReaderLoop()
{
    std::array<unsigned char, ChunkSize> chunk;
    while (!stopping)
    {
        // Asking for one byte makes libftdi do one USB read: it returns after the first read that
        // brought data (keeping the rest in its buffer) or brought none. What it kept follows
        // without touching USB.
        int got = chip->ReadData(chunk.data(), 1);
        if (got > 0)
        {
            // The follow-up read is capped to the space left in chunk: one byte read with 300 kept
            // gives rest = min(300, 4095) = 300 and 301 bytes in all. A failed second read counts
            // as nothing, keeping the first byte.
            const int rest = std::min(chip->ReadBufferRemaining(), ChunkSize - got);
            if (rest > 0)
            {
                const int more = chip->ReadData(chunk.data() + got, rest);
                got += std::max(more, 0);
            }
        }
        if (got < 0)
        {
            if (Transient(got))
                continue;
            // A failure while Close is stopping the reader goes unreported, but lost is still set.
            if (!stopping)
                Report("reading the unit", got, true);
            lost = true;
            return;
        }
        if (got > 0)
        {
            std::lock_guard queued(queueLock);
            Push(chunk.data(), static_cast<std::size_t>(got));
        }
    }
}

void LibFtdiPort::Push(const unsigned char *bytes, std::size_t n)
{
    // More than the whole ring: only the newest ReceiveQueueSize bytes are kept, and the skipped
    // leading bytes count as overflowed.
    if (n > ReceiveQueueSize)
    {
        overflowed += n - ReceiveQueueSize;
        bytes += n - ReceiveQueueSize;
        n = ReceiveQueueSize;
    }
    // Makes room by dropping the oldest bytes: with size 65000 and n 1000, 536 bytes are free, so
    // 464 are dropped and head moves on 464 places.
    if (n > ReceiveQueueSize - size)
    {
        const std::size_t dropped = n - (ReceiveQueueSize - size);
        head = (head + dropped) % ReceiveQueueSize;
        size -= dropped;
        overflowed += dropped;
    }
    std::size_t tail = (head + size) % ReceiveQueueSize;
    // The copy splits at the ring's end; the second memcpy takes what wraps to index 0 and copies
    // nothing when nothing wraps.
    const std::size_t first = std::min(n, ReceiveQueueSize - tail);
    std::memcpy(queue.data() + tail, bytes, first);
    std::memcpy(queue.data(), bytes + first, n - first);
    size += n;
}

void LibFtdiPort::Close()
{
    std::lock_guard guard(chipLock);
    if (!opened)
        return;
    // stopping makes the reader leave its loop once its current read returns; LibFtdiChip's
    // CancelRead does nothing, so the join waits for that read to end by itself.
    stopping = true;
    chip->CancelRead();
    if (reader.joinable())
        reader.join();
    // The chip is closed only after the join, so the reader never reads a closed chip.
    chip->Close();
    opened = false;
    std::size_t dropped = 0;
    {
        std::lock_guard queued(queueLock);
        // overflowed is not reset here but at the next open, so Overflowed still gives the last
        // session's count.
        dropped = overflowed;
        size = 0;
        head = 0;
        receiving = false;
    }
    if (dropped > 0)
        std::fprintf(stderr, "devlink: the receive queue overflowed; %zu received bytes were dropped\n", dropped);
}

bool LibFtdiPort::Write(const unsigned char *bytes, std::size_t n, std::size_t &written)
{
    std::lock_guard guard(chipLock);
    written = 0;
    // WriteData takes an int, so longer writes are refused rather than cut; a lost device fails at
    // once without a USB call.
    if (!opened || lost || n > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    if (n == 0)
        return true;
    const int result = chip->WriteData(bytes, static_cast<int>(n));
    if (result < 0)
        return false;
    written = static_cast<std::size_t>(result);
    return true;
}

bool LibFtdiPort::QueueStatus(std::size_t &waiting)
{
    std::lock_guard queued(queueLock);
    if (!receiving || lost)
        return false;
    waiting = size;
    return true;
}

bool LibFtdiPort::Read(unsigned char *buffer, std::size_t n, std::size_t &read)
{
    std::lock_guard queued(queueLock);
    read = 0;
    if (!receiving || lost)
        return false;
    read = std::min(n, size);
    // As in Push, the copy splits at the ring's end: with head 65530 and read 10, six bytes come
    // from the end and four from index 0, leaving head at 4.
    const std::size_t first = std::min(read, ReceiveQueueSize - head);
    std::memcpy(buffer, queue.data() + head, first);
    std::memcpy(buffer + first, queue.data(), read - first);
    head = (head + read) % ReceiveQueueSize;
    size -= read;
    return true;
}

bool LibFtdiPort::Purge(bool receive, bool transmit)
{
    std::lock_guard queued(queueLock);
    if (!receiving || lost)
        return false;
    // Writes leave on the caller's thread before Write returns: there is nothing to purge there.
    if (receive)
    {
        head = 0;
        size = 0;
    }
    return true;
}

std::size_t LibFtdiPort::Overflowed()
{
    std::lock_guard queued(queueLock);
    return overflowed;
}
