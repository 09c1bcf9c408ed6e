/*
 * Wraps one libftdi context per port. Most calls create it on first need through Context, forward
 * to libftdi and pass its result code through, and the destructor frees it. If the context cannot
 * be made, those calls return NoContext and ErrorString gives the saved reason in place of
 * libftdi's.
 */
#include "devlink/LibFtdiChip.h"

#include <array>
#include <ftdi.h>

namespace
{

// A USB read returns at the latest after the chip's latency timer; this only bounds a read when
// the device stops answering.
constexpr int ReadTimeoutMs = 100;
// The serial number buffer of a listed device.
constexpr int SerialLength = 64;
// The code of a context that could not be made.
constexpr int NoContext = -100;

} // namespace

LibFtdiChip::~LibFtdiChip()
{
    if (context != nullptr)
        ftdi_free(context);
}

bool LibFtdiChip::Context()
{
    // While creation keeps failing, context stays null, so every later call tries again.
    if (context == nullptr)
    {
        context = ftdi_new();
        if (context == nullptr)
            contextError = "ftdi_new failed (no memory or no libusb)";
    }
    return context != nullptr;
}

int LibFtdiChip::FindAll(int vendor, int product, std::vector<Listed> &devices)
{
    devices.clear();
    if (!Context())
        return NoContext;
    ftdi_device_list *list = nullptr;
    const int found = ftdi_usb_find_all(context, &list, vendor, product);
    if (found >= 0)
    {
        // Every listed device is kept, even when its strings cannot be read; then status holds the
        // negative code and serial stays empty.
        for (ftdi_device_list *entry = list; entry != nullptr; entry = entry->next)
        {
            std::array<char, SerialLength> serial{};
            Listed listed;
            listed.status =
                ftdi_usb_get_strings(context, entry->dev, nullptr, 0, nullptr, 0, serial.data(), SerialLength);
            // Forces termination in case the serial fills the whole buffer.
            serial.back() = '\0';
            if (listed.status >= 0)
                listed.serial = serial.data();
            devices.push_back(listed);
        }
    }
    ftdi_list_free(&list);
    return found;
}

int LibFtdiChip::Open(int vendor, int product, const std::string &serial)
{
    if (!Context())
        return NoContext;
    // Set before opening, so that the open detaches the kernel's serial driver and the close
    // reattaches it.
    context->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
    const int result = ftdi_usb_open_desc(context, vendor, product, nullptr, serial.c_str());
    // The read timeout is set only after a successful open.
    if (result >= 0)
        context->usb_read_timeout = ReadTimeoutMs;
    return result;
}

int LibFtdiChip::Close()
{
    // Close never creates a context; with none nothing is open, and 0 reports success.
    return context != nullptr ? ftdi_usb_close(context) : 0;
}

int LibFtdiChip::ResetBitMode()
{
    return Context() ? ftdi_set_bitmode(context, 0x00, BITMODE_RESET) : NoContext;
}

int LibFtdiChip::SetLineProperty8N1()
{
    return Context() ? ftdi_set_line_property(context, BITS_8, STOP_BIT_1, NONE) : NoContext;
}

int LibFtdiChip::SetFlowControlNone()
{
    return Context() ? ftdi_setflowctrl(context, SIO_DISABLE_FLOW_CTRL) : NoContext;
}

int LibFtdiChip::SetLatencyTimer(int ms)
{
    // The value is passed as one byte, so anything outside 1 to 255 returns -1 before any call to
    // libftdi.
    if (ms < 1 || ms > 255)
        return -1;
    return Context() ? ftdi_set_latency_timer(context, static_cast<unsigned char>(ms)) : NoContext;
}

int LibFtdiChip::ReadData(unsigned char *buffer, int size)
{
    return Context() ? ftdi_read_data(context, buffer, size) : NoContext;
}

int LibFtdiChip::ReadBufferRemaining()
{
    // Without a context nothing has been read, so nothing remains.
    return context != nullptr ? static_cast<int>(context->readbuffer_remaining) : 0;
}

int LibFtdiChip::WriteData(const unsigned char *bytes, int size)
{
    return Context() ? ftdi_write_data(context, bytes, size) : NoContext;
}

std::string LibFtdiChip::ErrorString()
{
    if (context == nullptr)
        return contextError != nullptr ? contextError : "";
    const char *text = ftdi_get_error_string(context);
    return text != nullptr ? text : "";
}
