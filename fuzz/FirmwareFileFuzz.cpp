// Feeds arbitrary bytes to the firmware-file reader, then transfers them as a firmware file to a
// simulated unit in virtual time, so that the reader, the record checks, the resend logic and the
// unit's record reception all see them.
#include "devlink/FirmwareFile.h"
#include "devlink/SimulatedUnit.h"
#include "devlink/USBConnection.h"
#include "devlink/VirtualClock.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void ReadLines(const std::string &content)
{
    std::istringstream in(content);
    FirmwareFile file(in);
    std::string line;
    FirmwareFile::Record record;
    while (file.NextLine(line) == FirmwareFile::Next::Line)
    {
        Check(line.size() <= FirmwareFile::MaxLineLength);
        if (FirmwareFile::IsRecordLine(line) && FirmwareFile::ParseRecord(line, record))
        {
            Check(record.bytes.size() >= 3 && record.bytes.size() <= 64);
            Check(record.bytes[0] == record.bytes.size());
            Check(record.checksum >= 0 && record.checksum <= 255);
        }
    }
}

// An unlinked temporary file that the transfer opens by its descriptor's path.
struct ScratchFile
{
    int fd = -1;
    std::string path;

    ScratchFile()
    {
        char name[] = "/tmp/vantrel418-fuzz-XXXXXX";
        fd = mkstemp(name);
        Check(fd >= 0);
        unlink(name);
        path = "/proc/self/fd/" + std::to_string(fd);
    }

    void Fill(const uint8_t *data, size_t size)
    {
        Check(ftruncate(fd, 0) == 0);
        for (size_t done = 0; done < size;)
        {
            const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
            Check(n > 0);
            done += static_cast<size_t>(n);
        }
    }
};

void Transfer(const uint8_t *data, size_t size)
{
    static auto clock = std::make_shared<VirtualClock>();
    static auto unit = []
    {
        DeviceClock::Install(clock);
        auto made = std::make_shared<SimulatedUnit>(SimBehaviour{}, clock);
        SimulatedUnit::Install(made);
        return made;
    }();
    static ScratchFile scratch;

    SimBehaviour behaviour;
    behaviour.firmwareWrongReplies = size > 0 ? data[0] % 3 : 0;
    unit->SetBehaviour(behaviour);
    unit->PowerCycle();
    unit->ClearMessages();
    unit->ClearTransfers();
    auto link = USBConnection::GetInstance(true);
    Check(link != nullptr);
    const char mode = 2;
    link->SendBytes(&mode, 1);
    char echo = 0;
    Check(link->GetRxData(&echo, 1) && echo == mode);

    scratch.Fill(data, size);
    int lines = 0;
    const bool done = link->UpdateFirmware(scratch.path, [&lines] { ++lines; });
    // Only whole, well-formed records reach the unit; the end byte only after success.
    bool ended = false;
    for (const auto &message : unit->Messages())
    {
        Check(message.kind != SimMessage::Kind::FramingError && message.kind != SimMessage::Kind::Unexpected);
        ended = ended || message.kind == SimMessage::Kind::ImageEnd;
    }
    Check(ended == done);
    Check(lines >= 0);
    link.reset();
    USBConnection::FreeInstance();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string content(reinterpret_cast<const char *>(data), size);
    ReadLines(content);
    Transfer(data, size);
    return 0;
}
