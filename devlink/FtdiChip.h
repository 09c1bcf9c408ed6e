#pragma once

#include "devlink/DevlinkExport.h"

#include <string>
#include <vector>

// The calls the libftdi1 port makes of libftdi, one object per port, so that the port can be
// tested against a fake chip. Results are libftdi's: 0 or a count on success, a negative code on
// failure, whose reason ErrorString then tells. LibFtdiChip is the real one.
class DEVLINK_API FtdiChip
{
public:
    // One device found by FindAll: its serial number, or the code of the failed read of it.
    struct Listed
    {
        std::string serial;
        int status = 0;
    };

    virtual ~FtdiChip();

    // The devices with the USB ids, with their serial numbers (ftdi_usb_find_all and
    // ftdi_usb_get_strings); the count found or a negative code.
    virtual int FindAll(int vendor, int product, std::vector<Listed> &devices) = 0;
    // Opens the device with the ids and serial number; the kernel's serial driver is detached
    // from it until Close. Opening resets the chip (ftdi_usb_open_desc).
    virtual int Open(int vendor, int product, const std::string &serial) = 0;
    // Closes the device and reattaches the kernel's serial driver (ftdi_usb_close).
    virtual int Close() = 0;

    // The chip's line settings (ftdi_set_bitmode with BITMODE_RESET, ftdi_set_line_property with
    // 8 data bits, 1 stop bit, no parity, ftdi_setflowctrl with SIO_DISABLE_FLOW_CTRL,
    // ftdi_set_latency_timer).
    virtual int ResetBitMode() = 0;
    virtual int SetLineProperty8N1() = 0;
    virtual int SetFlowControlNone() = 0;
    virtual int SetLatencyTimer(int ms) = 0;

    // ftdi_read_data: bytes from libftdi's read buffer, then USB reads of the chip until size
    // bytes came or a read brought none; a negative (libusb) code when a read fails.
    virtual int ReadData(unsigned char *buffer, int size) = 0;
    // What libftdi's read buffer still holds from the last USB read.
    virtual int ReadBufferRemaining() = 0;
    // Ends a ReadData that waits in another thread. The real chip answers every read within its
    // latency period, so that nothing needs to be done there; a fake chip in virtual time needs it.
    virtual void CancelRead() = 0;
    // ftdi_write_data.
    virtual int WriteData(const unsigned char *bytes, int size) = 0;

    // The reason of the last failure (ftdi_get_error_string).
    virtual std::string ErrorString() = 0;
};
