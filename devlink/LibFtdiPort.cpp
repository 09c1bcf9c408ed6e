#include "devlink/LibFtdiPort.h"

#include "devlink/HexDigit.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftdi.h>
#include <limits>

namespace
{

// A read of the chip returns at the latest after its latency timer (16 ms); this only bounds a
// read when the device stops answering.
constexpr int ReadTimeoutMs = 100;
// The serial number buffer of the list call.
constexpr int SerialLength = 64;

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

} // namespace

LibFtdiPort::LibFtdiPort()
{
    if (const char *ids = std::getenv("VANTREL418_USB_IDS"); ids != nullptr && *ids != '\0')
    {
        if (!ParseUsbIds(ids, vendor, product))
            std::fprintf(stderr, "VANTREL418_USB_IDS=%s is no VVVV:PPPP pair; using %04x:%04x\n", ids, vendor,
                         product);
    }
}

LibFtdiPort::~LibFtdiPort()
{
    Close();
    if (context != nullptr)
        ftdi_free(context);
}

bool LibFtdiPort::ParseUsbIds(const char *text, int &vendorOut, int &productOut)
{
    if (text == nullptr)
        return false;
    const char *colon = std::strchr(text, ':');
    if (colon == nullptr)
        return false;
    int v = 0;
    int p = 0;
    if (!ParseId(text, colon, v) || !ParseId(colon + 1, colon + std::strlen(colon), p))
        return false;
    vendorOut = v;
    productOut = p;
    return true;
}

bool LibFtdiPort::Context()
{
    if (context == nullptr)
        context = ftdi_new();
    return context != nullptr;
}

bool LibFtdiPort::ListCount(int &count)
{
    std::lock_guard guard(lock);
    if (!Context())
        return false;
    ftdi_device_list *list = nullptr;
    const int found = ftdi_usb_find_all(context, &list, vendor, product);
    ftdi_list_free(&list);
    if (found < 0)
        return false;
    count = found;
    return true;
}

bool LibFtdiPort::ListSerials(std::vector<std::string> &serials)
{
    std::lock_guard guard(lock);
    if (!Context())
        return false;
    ftdi_device_list *list = nullptr;
    if (ftdi_usb_find_all(context, &list, vendor, product) < 0)
    {
        ftdi_list_free(&list);
        return false;
    }
    serials.clear();
    for (ftdi_device_list *entry = list; entry != nullptr; entry = entry->next)
    {
        std::array<char, SerialLength> serial{};
        // A unit whose strings cannot be read (no access right) is listed without a serial
        // number; opening it then fails.
        if (ftdi_usb_get_strings(context, entry->dev, nullptr, 0, nullptr, 0, serial.data(), SerialLength) <
            0)
            serial[0] = '\0';
        serial.back() = '\0';
        serials.emplace_back(serial.data());
    }
    ftdi_list_free(&list);
    return true;
}

bool LibFtdiPort::OpenBySerial(const std::string &serial)
{
    std::lock_guard guard(lock);
    if (opened || !Context())
        return false;
    context->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
    if (ftdi_usb_open_desc(context, vendor, product, nullptr, serial.c_str()) < 0)
        return false;
    context->usb_read_timeout = ReadTimeoutMs;
    received.clear();
    opened = true;
    return true;
}

void LibFtdiPort::Close()
{
    std::lock_guard guard(lock);
    if (!opened)
        return;
    ftdi_usb_close(context);
    opened = false;
    received.clear();
}

bool LibFtdiPort::Write(const unsigned char *bytes, std::size_t n, std::size_t &written)
{
    std::lock_guard guard(lock);
    written = 0;
    if (!opened || n > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    const int result = ftdi_write_data(context, bytes, static_cast<int>(n));
    if (result < 0)
        return false;
    written = static_cast<std::size_t>(result);
    return true;
}

// Moves what the chip has received into the port's own queue. Caller holds the lock.
bool LibFtdiPort::Pump()
{
    std::array<unsigned char, 4096> chunk;
    const int result = ftdi_read_data(context, chunk.data(), static_cast<int>(chunk.size()));
    if (result < 0)
        return false;
    received.insert(received.end(), chunk.begin(), chunk.begin() + result);
    return true;
}

bool LibFtdiPort::QueueStatus(std::size_t &waiting)
{
    std::lock_guard guard(lock);
    if (!opened || !Pump())
        return false;
    waiting = received.size();
    return true;
}

bool LibFtdiPort::Read(unsigned char *buffer, std::size_t n, std::size_t &read)
{
    std::lock_guard guard(lock);
    read = 0;
    if (!opened)
        return false;
    if (received.size() < n && !Pump())
        return false;
    read = std::min(n, received.size());
    std::copy_n(received.begin(), read, buffer);
    received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(read));
    return true;
}

bool LibFtdiPort::Purge(bool receive, bool transmit)
{
    std::lock_guard guard(lock);
    if (!opened)
        return false;
    bool ok = true;
    if (receive)
    {
        received.clear();
        ok = ftdi_tciflush(context) >= 0 && ok;
    }
    if (transmit)
        ok = ftdi_tcoflush(context) >= 0 && ok;
    return ok;
}
