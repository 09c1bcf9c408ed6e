// Links nothing but libdevlink.so: opens the unit that the environment selects
// (VANTREL418_UNIT=simulated for the simulated unit), announces link mode 0 and sends one worked
// example of each kind of write, so that a trace (VANTREL418_SIM_TRACE) shows the framing. Prints
// the firmware version, the serial number and the Doppler ring pointer; exits 0 when all went out.
//
// The example values land at unit addresses: on a real unit it runs only with the option
// --write-to-real-unit.
#include "devlink/USBConnection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    const char *unit = std::getenv("VANTREL418_UNIT");
    const bool simulated = unit != nullptr && std::strcmp(unit, "simulated") == 0;
    const bool realAllowed = argc == 2 && std::strcmp(argv[1], "--write-to-real-unit") == 0;
    if ((argc > 1 && !realAllowed) || (!simulated && !realAllowed))
    {
        std::fprintf(stderr, "devlink_link_check writes example values to the unit's addresses.\n"
                             "Select the simulated unit (VANTREL418_UNIT=simulated), or pass --write-to-real-unit\n"
                             "to write them to the real unit.\n");
        return 2;
    }
    auto link = USBConnection::GetInstance(true);
    if (!link)
    {
        std::fprintf(stderr, "No unit could be opened and identified.\n");
        return 1;
    }
    std::printf("version %.1f\nserial %s\n", static_cast<double>(USBConnection::GetVersion()),
                USBConnection::GetSerialNumber().c_str());

    const char mode = 0;
    link->SendBytes(&mode, 1);
    char echo = -1;
    for (int poll = 0; poll < 100 && !link->GetRxData(&echo, 1); ++poll)
        DeviceClock::Current()->Sleep(std::chrono::milliseconds(5));

    link->SendCommand(0x123, 0xABCD, true);
    link->SendCommand(0x123, 0xABCD, false);
    const int words[] = {0x100, 5, 0x101, 7};
    link->SendCommands(words, 4, true);
    const int values[] = {1, 2, 3};
    link->SendData(0x20, values, 3);
    link->SendDataDMA(0x5900, values, 3);
    link->AddComTask(0x10000);
    link->RemoveComTask(0x10000);
    link->AddComTask(0x0A);
    link->SetOutputVolume(2, 0x123);
    const float first[] = {1.9f, -2.7f};
    const float second[] = {3.0f, 4.5f};
    link->AddDopplerDataToSendBufferDMA(0x300, 5, 1, first, second, 2);
    const bool flushed = link->FlushSendBuffer();
    std::printf("echo %d\ndirectStack1 0x%X\n", echo, link->GetStackAddress(1, 0));
    USBConnection::FreeInstance();
    return flushed && echo == mode ? 0 : 1;
}
