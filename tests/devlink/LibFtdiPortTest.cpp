// The port of the real unit, as far as it can be tested without one.
#include "devlink/LibFtdiPort.h"

#include "devlink/USBConnection.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <tuple>

namespace
{

TEST(LibFtdiPort, UsbIdsTakeTheFormVendorColonProduct)
{
    const std::tuple<const char *, bool, int, int> cases[] = {
        {"0403:6001", true, 0x0403, 0x6001},
        {"0x0403:0X6015", true, 0x0403, 0x6015},
        {"abcd:EF01", true, 0xABCD, 0xEF01},
        {"1:2", true, 1, 2},
        {"0403", false, 0, 0},
        {"0403:", false, 0, 0},
        {":6001", false, 0, 0},
        {"12345:1", false, 0, 0},
        {"0000:6001", false, 0, 0},
        {"0403:6001x", false, 0, 0},
        {"g403:6001", false, 0, 0},
        {"0403:6001:1", false, 0, 0},
        {"0x:6001", false, 0, 0},
        {" 0403:6001", false, 0, 0},
    };
    for (const auto &[text, ok, vendor, product] : cases)
    {
        int v = -1;
        int p = -1;
        EXPECT_EQ(LibFtdiPort::ParseUsbIds(text, v, p), ok) << text;
        EXPECT_EQ(v, ok ? vendor : -1) << text;
        EXPECT_EQ(p, ok ? product : -1) << text;
    }
    int v = 0;
    int p = 0;
    EXPECT_FALSE(LibFtdiPort::ParseUsbIds(nullptr, v, p));
}

TEST(LibFtdiPort, EnvironmentChoosesTheIdsOrLeavesTheUnitsOwn)
{
    setenv("VANTREL418_USB_IDS", "1234:5678", 1);
    EXPECT_EQ(LibFtdiPort().Vendor(), 0x1234);
    EXPECT_EQ(LibFtdiPort().Product(), 0x5678);
    setenv("VANTREL418_USB_IDS", "serial adapter", 1);
    EXPECT_EQ(LibFtdiPort().Vendor(), LibFtdiPort::DefaultVendor);
    EXPECT_EQ(LibFtdiPort().Product(), LibFtdiPort::DefaultProduct);
    unsetenv("VANTREL418_USB_IDS");
    EXPECT_EQ(LibFtdiPort().Vendor(), 0x0403);
    EXPECT_EQ(LibFtdiPort().Product(), 0x6001);
}

TEST(LibFtdiPort, WithoutADeviceEveryCallFailsCleanly)
{
    setenv("VANTREL418_USB_IDS", "FFFF:FFFE", 1);
    LibFtdiPort port;
    int count = -1;
    if (port.ListCount(count))
    {
        EXPECT_EQ(count, 0);
    }
    std::vector<std::string> serials{"stale"};
    if (port.ListSerials(serials))
    {
        EXPECT_TRUE(serials.empty());
    }
    EXPECT_FALSE(port.OpenBySerial("VT418"));
    std::size_t n = 7;
    unsigned char byte = 0;
    EXPECT_FALSE(port.Write(&byte, 1, n));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(port.QueueStatus(n));
    EXPECT_FALSE(port.Read(&byte, 1, n));
    EXPECT_FALSE(port.Purge(true, true));
    port.Close();

    // The device link over the real port: no unit, no link.
    unsetenv("VANTREL418_UNIT");
    EXPECT_EQ(USBConnection::GetInstance(true), nullptr);
    EXPECT_EQ(USBConnection::GetInstance(false), nullptr);
    unsetenv("VANTREL418_USB_IDS");
}

} // namespace
