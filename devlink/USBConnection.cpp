/*
 * Keeps the one connection to the unit in a process-wide slot, built by Open, which opens the
 * first listed serial and runs the byte-by-byte identification handshake. Public operations encode
 * their arguments with WireFormat and either write at once through Write, which takes ftdiMutex
 * around every driver call, or append to the send buffer, which goes out later in one write.
 * Changes to the task word and the mute masks happen under taskMutex together with their write, so
 * the wire sees them in the order they were made. A firmware transfer sends file records one by
 * one and waits for each checksum reply, while transferring and firmwareSession make Write and
 * Append drop every other caller's bytes. Each exported operation runs inside Guard or its own try
 * block, so failures surface only as dropped writes, false or null.
 */
#include "devlink/USBConnection.h"

#include "devlink/DriverPort.h"
#include "devlink/FirmwareFile.h"
#include "devlink/HexDigit.h"
#include "devlink/IdentificationSettings.h"
#include "devlink/UnitProtocol.h"
#include "devlink/WireFormat.h"
#include "platform/FileReading.h"
#include "processing/UnitWords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace
{

using Bytes = WireFormat::Bytes;

// Pause after a silent poll, and after an answered byte before the leftover input is dropped.
constexpr auto HandshakeWait = std::chrono::milliseconds(20);
constexpr auto ReplyWait = std::chrono::milliseconds(20);
// Silent polls sleep 20 ms each, so silence alone ends the handshake after about 2 s; wrong bytes
// also count without sleeping.
constexpr int HandshakePolls = 100;
// Polls without any byte after the open, after which the reset character goes out once: the
// chip drops what the unit sent before the open, and a unit that offered its identification
// only then, or that stopped sending, starts the exchange afresh.
constexpr int SilentPolls = 5;
// Counts wrong bytes in a row; reaching it purges both queues and restarts the exchange.
constexpr int MismatchLimit = 5;
// The first reply poll is immediate and up to four more follow, each after a 20 ms sleep, so a
// reply gets about 80 ms.
constexpr int ReplyReads = 5;
// Counted per record and reset for each new one; TransferFirmware returns false once a record has
// been sent this many times.
constexpr int RecordSendings = 10;
// Levels are clamped to 0..1023 before they are added to the control value.
constexpr int MaxOutputLevel = 1023;
// Ring lengths in words, used by AdvanceRing through GetStackAddress and GetStackAddress_1.
constexpr int DirectRingLength = 252;
constexpr int ReflectionRingLength = 500;
constexpr int ReflectionRingLength13 = 507;
// Added to the first word of every Doppler block.
constexpr int Doppler = 0x800000;
// More values than this would not fit into the send buffer anyway.
constexpr int MaxDopplerValues = static_cast<int>(USBConnection::SendBufferSize);

// The instance and what outlives it.
struct Link
{
    std::mutex creating; // one creator or freer at a time
    std::mutex lock;     // guards instance only, held briefly
    // Null when no unit is connected; GetInstance hands out copies, so an instance outlives
    // FreeInstance while callers still hold it.
    std::shared_ptr<USBConnection> instance;
    // Guards sn and version, which live outside the instance so GetVersion and GetSerialNumber
    // answer even with no connection.
    std::mutex staticsLock;
    // Serial of the first listed unit of the last Open, set before the device is opened.
    std::string sn;
    float version = 0.0f;
};

Link &TheLink()
{
    // A function-local static, so it is built on first use without a race and lasts for the
    // process.
    static Link link;
    return link;
}

bool InRange(int value, int low, int high)
{
    // Inclusive at both ends: InRange(4, 1, 4) is true.
    return value >= low && value <= high;
}

bool ValidAddress(int address)
{
    return InRange(address, 0, WireFormat::MaxAddress);
}

// The encoders of the writes that go out at once or into the send buffer; nothing when an
// argument is out of range.
std::optional<Bytes> CommandBytes(int address, int value, bool last)
{
    if (!ValidAddress(address))
        return std::nullopt;
    Bytes bytes;
    WireFormat::PutRegisterWrite(bytes, address, value, last);
    return bytes;
}

// An odd count would leave an address without its value and put the unit out of step.
std::optional<Bytes> CommandsBytes(const int *words, int count, bool last)
{
    // A count of 0 is refused as well, and so is more than MaxDmaPairs address/value pairs.
    if (count < 2 || count % 2 != 0 || words == nullptr || count > 2 * WireFormat::MaxDmaPairs)
        return std::nullopt;
    Bytes bytes;
    WireFormat::PutWords(bytes, words, count, last);
    return bytes;
}

std::optional<Bytes> DataBytes(int start, const int *values, int count)
{
    // Written as count - 1 > MaxAddress - start so that start + count is never computed and cannot
    // overflow; start = MaxAddress accepts only count 1.
    if (count < 1 || values == nullptr || !ValidAddress(start) || count - 1 > WireFormat::MaxAddress - start)
        return std::nullopt;
    Bytes bytes;
    WireFormat::PutData(bytes, start, values, count);
    return bytes;
}

std::optional<Bytes> DmaBytes(int address, const int *values, int count)
{
    // An empty block (count 0) is accepted, and then values may be null.
    if (!ValidAddress(address) || !InRange(count, 0, 2 * WireFormat::MaxDmaPairs) ||
        (count > 0 && values == nullptr))
        return std::nullopt;
    Bytes bytes;
    WireFormat::PutDmaBlock(bytes, address, values, count);
    return bytes;
}

// Runs an operation of the exported interface: nothing it throws leaves the library.
template <typename Operation> void Guard(Operation &&operation) noexcept
{
    try
    {
        operation();
    }
    catch (...)
    {
    }
}

// Advances a ring pointer: returns p and stores b + ((p + words - b) mod length).
int AdvanceRing(int &pointer, int base, int length, int words)
{
    const int current = pointer;
    // The sum is taken in long long so pointer plus words cannot overflow int; with base 0x5700,
    // length 252, pointer 0x5700 + 250 and words 4, offset is 254 % 252 = 2, so the pointer
    // becomes 0x5702 and 0x5700 + 250 is returned.
    const long long offset = (static_cast<long long>(current) + words - base) % length;
    // In C++ the remainder takes the sign of the left side, so a pointer below its base or a
    // negative words value is lifted back into the ring by adding length.
    pointer = base + static_cast<int>(offset < 0 ? offset + length : offset);
    return current;
}

} // namespace

// Private; instances come only from Open.
USBConnection::USBConnection(std::unique_ptr<DriverPort> port, std::shared_ptr<DeviceClock> clock)
    : deviceHandle(std::move(port)), clock(std::move(clock))
{
}

USBConnection::~USBConnection()
{
    // Close returns at once when the device is already closed, so an instance closed by
    // FreeInstance or a failed Open is not closed twice.
    Close();
}

// ---- instance ----

std::shared_ptr<USBConnection> USBConnection::GetInstance(bool create)
{
    try
    {
        auto &link = TheLink();
        {
            // The fast path takes only the brief lock; with create false it never waits for a
            // handshake in progress.
            std::lock_guard guard(link.lock);
            if (link.instance || !create)
                return link.instance;
        }
        // Serialises creators so only one Open runs; the second check catches an instance made
        // while this thread waited.
        std::lock_guard creating(link.creating);
        {
            std::lock_guard guard(link.lock);
            if (link.instance)
                return link.instance;
        }
        // Open and its handshake, which can take seconds, run without link.lock, so
        // GetInstance(false) callers are not held up meanwhile.
        auto made = Open();
        std::lock_guard guard(link.lock);
        // A failed Open stores null, so the next GetInstance(true) tries again.
        link.instance = made;
        return made;
    }
    catch (...)
    {
        // Any exception, including one from Open, is reported as no instance.
        return nullptr;
    }
}

void USBConnection::FreeInstance()
{
    Guard(
        [&]
        {
            auto &link = TheLink();
            // Holding creating keeps a free from interleaving with a creation in progress.
            std::lock_guard creating(link.creating);
            std::shared_ptr<USBConnection> old;
            {
                std::lock_guard guard(link.lock);
                // The slot is emptied under the brief lock, and the close below runs outside it so
                // readers are not blocked.
                old.swap(link.instance);
            }
            // Closes now even while other threads still hold the instance; they find it closed.
            if (old)
                old->Close();
        });
}

std::shared_ptr<USBConnection> USBConnection::Open()
{
    // The port is a local until the handshake succeeds; on every early return it is destroyed with
    // this function.
    auto port = DriverPort::Create();
    int count = 0;
    // A zero count or an empty serial list means no unit is attached.
    if (!port->ListCount(count) || count <= 0)
        return nullptr;
    std::vector<std::string> serials;
    if (!port->ListSerials(serials) || serials.empty())
        return nullptr;
    {
        auto &link = TheLink();
        std::lock_guard guard(link.staticsLock);
        // Stored before the open, so GetSerialNumber reports this serial even when opening or
        // identifying then fails.
        link.sn = serials.front();
    }
    if (!port->OpenBySerial(serials.front()))
        return nullptr;
    // new rather than std::make_shared because the constructor is private.
    std::shared_ptr<USBConnection> connection(new USBConnection(std::move(port), DeviceClock::Current()));
    // On a failed handshake the device is closed here, and the connection is dropped.
    if (!connection->Identify())
    {
        connection->Close();
        return nullptr;
    }
    return connection;
}

void USBConnection::Close()
{
    // Takes sendBufferMutex before ftdiMutex, the documented lock order, so it cannot deadlock
    // with a flush.
    std::lock_guard buffer(sendBufferMutex);
    std::lock_guard ftdi(ftdiMutex);
    if (closed)
        return;
    // From here on Write, Discard and GetRxData return without calling the driver.
    closed = true;
    deviceHandle->Close();
}

bool USBConnection::RealUnit() const
{
    return deviceHandle->RealUnit();
}

// ---- identification ----

bool USBConnection::PollByte(unsigned char &byte)
{
    // GetRxData never waits, so false means no byte is waiting right now.
    return GetRxData(reinterpret_cast<char *>(&byte), 1);
}

// Reads and drops every byte waiting.
void USBConnection::Discard()
{
    std::lock_guard ftdi(ftdiMutex);
    std::size_t waiting = 0;
    // Only what the driver reports at this moment is dropped; bytes arriving later stay queued.
    if (closed || !deviceHandle->QueueStatus(waiting) || waiting == 0)
        return;
    std::vector<unsigned char> dropped(waiting);
    std::size_t read = 0;
    deviceHandle->Read(dropped.data(), waiting, read);
}

bool USBConnection::Identify()
{
    const IdentificationSettings &settings = IdentificationSettings::Current();
    // Read in pairs: the unit sends id[i] and the host answers id[i + 1], so the string must hold
    // at least IdentificationLength characters.
    const std::string &id = settings.identificationString;
    std::size_t i = 0;
    int polls = 0;
    int mismatches = 4; // the first wrong byte of a connection restarts the exchange at once
    bool versionAwaited = false;
    bool heard = false;
    // A plain write, so the handshake's bytes are dropped like any other while a firmware transfer
    // or session holds the link.
    auto send = [this](unsigned char byte) { Write(&byte, 1, nullptr); };
    // Ends when polls reach the limit, or when every pair has matched and the version byte has
    // been handled.
    while (polls < HandshakePolls && (i < UnitProtocol::IdentificationLength || versionAwaited))
    {
        unsigned char byte = 0;
        if (!PollByte(byte))
        {
            // A unit that is already sending is never disturbed.
            if (++polls == SilentPolls && !heard)
                send(settings.resetCharacter);
            clock->Sleep(HandshakeWait);
            continue;
        }
        // After the first byte the silent-poll reset is never sent for this connection.
        heard = true;
        if (versionAwaited)
        {
            {
                auto &link = TheLink();
                std::lock_guard guard(link.staticsLock);
                // The unit's byte is decoded by CharToVersion, e.g. 0x23 gives 2.3.
                link.version = CharToVersion(static_cast<char>(byte));
            }
            // The version byte is sent back unchanged.
            send(byte);
            clock->Sleep(HandshakeWait);
            // Whatever arrived during the wait is dropped, so the next poll reads a byte sent
            // after this answer.
            Discard();
            versionAwaited = false;
        }
        else if (byte == static_cast<unsigned char>(id[i]))
        {
            send(static_cast<unsigned char>(id[i + 1]));
            // Pairs advance two characters at a time; a match clears the run of wrong bytes.
            i += 2;
            mismatches = 0;
            clock->Sleep(HandshakeWait);
            Discard();
            // The version byte is awaited only after the last pair has matched.
            versionAwaited = i == UnitProtocol::IdentificationLength;
        }
        else if (++mismatches < MismatchLimit)
            ++polls;
        else
        {
            // Reached on the fifth wrong byte in a row (at once for the first one of a connection,
            // since mismatches starts at 4); fewer wrong bytes only count as polls, without
            // sleeping.
            mismatches = 0;
            i = 0;
            {
                std::lock_guard ftdi(ftdiMutex);
                // Both driver queues are purged under ftdiMutex, like every driver call.
                deviceHandle->Purge(true, true);
            }
            send(settings.resetCharacter);
        }
    }
    // True only when the exchange finished before the limit; finishing on poll 99 still succeeds.
    return polls < HandshakePolls;
}

float USBConnection::GetVersion()
{
    auto &link = TheLink();
    std::lock_guard guard(link.staticsLock);
    return link.version;
}

std::string USBConnection::GetSerialNumber()
{
    // The string copy can throw, which is turned into an empty result.
    try
    {
        auto &link = TheLink();
        std::lock_guard guard(link.staticsLock);
        return link.sn;
    }
    catch (...)
    {
        return {};
    }
}

float USBConnection::CharToVersion(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // The nibbles are read as unsigned: 0x23 gives 2 + 0.3 = 2.3.
    return static_cast<float>(byte >> 4) + 0.1f * static_cast<float>(byte & 0x0F);
}

int USBConnection::CharsToInt(const char *chars, int n)
{
    if (chars == nullptr)
        return 0;
    // Accumulated as unsigned, so more than eight digits wrap modulo 2^32 instead of overflowing;
    // "1F" gives 31, and n <= 0 gives 0.
    unsigned value = 0;
    for (int i = 0; i < n; ++i)
    {
        const int digit = HexDigit(chars[i]);
        if (digit < 0)
            break;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<int>(value);
}

int USBConnection::IntToHex(int value, unsigned char *out, int n)
{
    if (out == nullptr || n < 0 || n > 4)
        return 0;
    const auto word = static_cast<unsigned>(value);
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>(word >> (8 * (n - 1 - i)));
    return n;
}

// ---- firmware ----

bool USBConnection::UpdateFirmware(const std::string &fileName, const Progress &progress)
{
    // exchange sets the flag and returns the old value, so a second concurrent call returns false
    // without touching the link.
    if (transferring.exchange(true))
        return false;
    bool done = false;
    try
    {
        done = TransferFirmware(fileName, progress);
    }
    catch (...)
    {
        done = false;
    }
    // Cleared on every path, including a throw from the transfer.
    transferring = false;
    return done;
}

void USBConnection::BeginFirmwareSession(char linkMode)
{
    Guard(
        [&]
        {
            std::lock_guard ftdi(ftdiMutex);
            // Under the one lock, so that no other writer's bytes can follow the mode byte.
            std::size_t count = 0;
            const auto byte = static_cast<unsigned char>(linkMode);
            // A closed device gets no mode byte, yet the session still begins.
            if (!closed)
                deviceHandle->Write(&byte, 1, count);
            firmwareSession = true;
        });
}

bool USBConnection::TransferFirmware(const std::string &fileName, const Progress &progress)
{
    // Through the one reader: a FIFO or a device in the image's place is refused, not waited on.
    std::string bytes;
    // A file larger than FirmwareFile::MaxFileSize is refused here.
    if (!FileReading::ReadRegularFile(fileName, FirmwareFile::MaxFileSize, bytes))
        return false;
    std::istringstream in(std::move(bytes));
    FirmwareFile file(in);
    FirmwareFile::Record record;
    std::string line;
    bool resend = false;
    int sendings = 0;
    for (;;)
    {
        // On a resend the same record goes out again and no line is read.
        if (!resend)
        {
            const auto next = file.NextLine(line);
            if (next == FirmwareFile::Next::End)
                break;
            // Any result other than a line or the end fails the transfer.
            if (next != FirmwareFile::Next::Line)
                return false;
            // Called for every line read, including lines skipped below.
            if (progress)
                progress();
            if (!FirmwareFile::IsRecordLine(line))
                continue;
            if (!FirmwareFile::ParseRecord(line, record))
                return false;
            // Only a new record resets the sending count.
            sendings = 0;
        }
        // transfer is true so these bytes pass the block in Write; a failed write shows up as a
        // missing reply.
        Write(record.bytes.data(), record.bytes.size(), nullptr, true);
        ++sendings;
        unsigned char reply = 0;
        bool replied = PollByte(reply);
        for (int read = 1; !replied && read < ReplyReads; ++read)
        {
            clock->Sleep(ReplyWait);
            replied = PollByte(reply);
        }
        // A missing reply ends the transfer, and so does reaching the tenth sending of one record.
        if (!replied || sendings == RecordSendings)
            return false;
        // A reply other than the record's checksum sends the same record again.
        resend = reply != record.checksum;
    }
    // The end byte goes out only after every record was acknowledged.
    const unsigned char end = 0x00;
    Write(&end, 1, nullptr, true);
    return true;
}

// ---- writes ----

bool USBConnection::Write(const unsigned char *bytes, std::size_t n, std::size_t *written, bool transfer)
{
    // One lock around each driver write, so the bytes of two writers never interleave within a
    // write.
    std::lock_guard ftdi(ftdiMutex);
    std::size_t count = 0;
    bool ok = false;
    // During a firmware transfer or session any other byte would be taken as firmware data.
    if (!closed && (transfer || !(transferring || firmwareSession)))
        ok = deviceHandle->Write(bytes, n, count);
    // written receives 0 when the write was dropped or the device is closed.
    if (written != nullptr)
        *written = count;
    return ok && count == n;
}

void USBConnection::WriteProtected(const char *bytes, unsigned long n, unsigned long *written)
{
    Guard(
        [&]
        {
            std::size_t count = 0;
            // A null pointer or zero length writes nothing and reports 0 written.
            if (bytes != nullptr && n > 0)
                Write(reinterpret_cast<const unsigned char *>(bytes), n, &count);
            if (written != nullptr)
                *written = count;
        });
}

void USBConnection::Send(const std::optional<Bytes> &bytes)
{
    // An empty optional means the encoder refused the arguments; nothing goes out and nothing
    // reports it.
    if (bytes)
        Write(*bytes);
}

void USBConnection::SendCommand(int address, int value, bool last)
{
    Guard([&] { Send(CommandBytes(address, value, last)); });
}

void USBConnection::SendCommands(const int *words, int count, bool last)
{
    Guard([&] { Send(CommandsBytes(words, count, last)); });
}

void USBConnection::SendData(int start, const int *values, int count)
{
    Guard([&] { Send(DataBytes(start, values, count)); });
}

void USBConnection::SendDataDMA(int address, const int *values, int count)
{
    Guard([&] { Send(DmaBytes(address, values, count)); });
}

void USBConnection::SendBytes(const char *bytes, int n)
{
    Guard(
        [&]
        {
            if (bytes != nullptr && n >= 1)
                Write(reinterpret_cast<const unsigned char *>(bytes), static_cast<std::size_t>(n), nullptr);
        });
}

void USBConnection::TestDMA()
{
    Guard(
        [&]
        {
            // Ten fixed words, starting at 0xF0FFFF and rising by 0x10000, sent as one DMA block
            // at 0x7100.
            int words[10];
            for (int i = 0; i < 10; ++i)
                words[i] = 0xF0FFFF + i * 0x10000;
            Send(DmaBytes(0x7100, words, 10));
        });
}

// ---- control messages and the task word ----

// Caller holds taskMutex, so the task word sent is the one in force.
void USBConnection::SendControl(int value)
{
    Bytes bytes;
    // Every control message carries the task word in force, which is why callers hold taskMutex.
    WireFormat::PutControlMessage(bytes, value, comTaskWord);
    Write(bytes);
}

// Caller holds taskMutex.
void USBConnection::SendTask(int word)
{
    Bytes bytes;
    // A single register write to the task word address, sent with last set.
    WireFormat::PutRegisterWrite(bytes, WireFormat::TaskWordAddress, word, true);
    Write(bytes);
}

void USBConnection::ChangeTask(int set, int clear)
{
    std::lock_guard task(taskMutex);
    // Set is applied before clear, so a bit in both ends up cleared: word 0x2 with set 0x4 and
    // clear 0x2 becomes 0x4.
    comTaskWord = (comTaskWord | set) & ~clear;
    SendTask(comTaskWord);
}

void USBConnection::SetOutputVolume(int output, int level)
{
    Guard(
        [&]
        {
            if (!InRange(output, 1, 6))
                return;
            // The unit takes levels 0 to 1023.
            std::lock_guard task(taskMutex);
            // Output 1 at level 2000 sends 0x2000 + 1023, output 6 reaches 0x7000 + level, and
            // these never meet the mute values 0x1000 + mask, whose six-bit masks stay below
            // 0x2000.
            SendControl(0x1000 * (output + 1) + std::clamp(level, 0, MaxOutputLevel));
        });
}

// Sets or clears one bit of a mute mask (none for bit -1) and sends base + the mask.
void USBConnection::ChangeMute(std::uint8_t &mask, int bit, bool mute, int base)
{
    std::lock_guard task(taskMutex);
    if (bit >= 0)
        mask = static_cast<std::uint8_t>(mute ? mask | (1 << bit) : mask & ~(1 << bit));
    SendControl(base + mask);
}

// Inputs 1 and 2 set bits 0 and 1 of the input mask, so input 2 on an empty mask sends 0xD002.
void USBConnection::MuteInput(int input)
{
    // Inputs 3 and 4 change no bit but still send the mask.
    if (InRange(input, 1, 4))
        Guard([&] { ChangeMute(inputMuteMask, input <= 2 ? input - 1 : -1, true, 0xD000); });
}

// Clears the bit that MuteInput sets and sends the mask again.
void USBConnection::OnInput(int input)
{
    if (InRange(input, 1, 4))
        Guard([&] { ChangeMute(inputMuteMask, input <= 2 ? input - 1 : -1, false, 0xD000); });
}

// Outputs 1 to 6 map to bits 0 to 5; output 3 on an empty mask sends 0x1004.
void USBConnection::MuteOutput(int output)
{
    if (InRange(output, 1, 6))
        Guard([&] { ChangeMute(outputMuteMask, output - 1, true, 0x1000); });
}

void USBConnection::OnOutput(int output)
{
    if (InRange(output, 1, 6))
        Guard([&] { ChangeMute(outputMuteMask, output - 1, false, 0x1000); });
}

// n 1 to 4 sets bits 1 to 4 (0x2 to 0x10); bit 0 is never changed here.
void USBConnection::StartEqualizer(int n)
{
    if (InRange(n, 1, 4))
        Guard([&] { ChangeTask(1 << n, 0); });
}

void USBConnection::StopEqualizer(int n)
{
    if (InRange(n, 1, 4))
        Guard([&] { ChangeTask(0, 1 << n); });
}

// n 1 to 4 gives 0x200 to 0x1000, bits 9 to 12.
void USBConnection::StartFX(int n)
{
    if (InRange(n, 1, 4))
        Guard([&] { ChangeTask(0x100 << n, 0); });
}

void USBConnection::StopFX(int n)
{
    if (InRange(n, 1, 4))
        Guard([&] { ChangeTask(0, 0x100 << n); });
}

// Unlike GiveComTask, the bits stay in comTaskWord and go out with every later task and control
// write.
void USBConnection::AddComTask(int mask)
{
    Guard([&] { ChangeTask(mask, 0); });
}

void USBConnection::RemoveComTask(int mask)
{
    Guard([&] { ChangeTask(0, mask); });
}

void USBConnection::GiveComTask(int mask)
{
    Guard(
        [&]
        {
            std::lock_guard task(taskMutex);
            // comTaskWord is left unchanged, so the next task write omits these bits.
            SendTask(comTaskWord | mask);
        });
}

// ---- send buffer ----

bool USBConnection::Append(const Bytes &bytes)
{
    // Appends take sendBufferMutex before any write's ftdiMutex, matching the lock order.
    std::lock_guard buffer(sendBufferMutex);
    // A transfer owns the link; what is appended meanwhile would follow it to a restarting unit.
    if (transferring || firmwareSession)
        return false;
    // Compared by subtraction, which cannot underflow since sendBufferLength never exceeds
    // SendBufferSize; with 19,990 bytes held, a 20-byte append flushes first.
    if (bytes.size() > SendBufferSize - sendBufferLength)
    {
        FlushLocked();
        // Still too large after a flush (a failed flush, or a block over 20,000 bytes), the append
        // is dropped.
        if (bytes.size() > SendBufferSize - sendBufferLength)
            return false;
    }
    std::memcpy(sendBuffer.data() + sendBufferLength, bytes.data(), bytes.size());
    sendBufferLength += bytes.size();
    return true;
}

// Caller holds sendBufferMutex.
bool USBConnection::FlushLocked()
{
    if (sendBufferLength == 0)
        return true;
    // During a firmware transfer or session Write drops the bytes and returns false, so the buffer
    // is kept.
    if (!Write(sendBuffer.data(), sendBufferLength, nullptr))
        return false;
    // Emptied only after one write has taken every byte.
    sendBufferLength = 0;
    return true;
}

bool USBConnection::FlushSendBuffer()
{
    try
    {
        // Constructing the lock_guard can throw, which becomes false.
        std::lock_guard buffer(sendBufferMutex);
        return FlushLocked();
    }
    catch (...)
    {
        return false;
    }
}

void USBConnection::Append(const std::optional<Bytes> &bytes)
{
    // A refused encoding and a full buffer are both dropped without a result.
    if (bytes)
        Append(*bytes);
}

void USBConnection::AddCommandToSendBuffer(int address, int value, bool last)
{
    Guard([&] { Append(CommandBytes(address, value, last)); });
}

void USBConnection::AddCommandsToSendBuffer(const int *words, int count, bool last)
{
    Guard([&] { Append(CommandsBytes(words, count, last)); });
}

void USBConnection::AddDataToSendBuffer(int start, const int *values, int count)
{
    Guard([&] { Append(DataBytes(start, values, count)); });
}

void USBConnection::AddDataToSendBufferDMA(int address, const int *values, int count)
{
    Guard([&] { Append(DmaBytes(address, values, count)); });
}

void USBConnection::AddDopplerDataToSendBufferDMA(int a, int b, int which, const float *first,
                                                  const float *second, int n)
{
    Guard(
        [&]
        {
            // n 0 is allowed and makes a block of just the two leading words; blocks that could
            // never fit are refused before the ring pointer moves.
            if (!InRange(n, 0, MaxDopplerValues) || (n > 0 && (first == nullptr || second == nullptr)) ||
                WireFormat::DmaBlockBytes(2 * n + 2) > SendBufferSize)
                return;
            std::vector<int> values;
            values.reserve(static_cast<std::size_t>(2 * n + 2));
            // Added as unsigned so a large a wraps instead of overflowing int.
            values.push_back(static_cast<int>(static_cast<unsigned>(a) + Doppler));
            values.push_back(b);
            for (int i = 0; i < n; ++i)
                values.push_back(ToWord24(first[i]));
            for (int i = 0; i < n; ++i)
                values.push_back(ToWord24(second[i]));
            const int count = static_cast<int>(values.size());
            Bytes bytes;
            // The ring advances by the whole count: with n 5, 12 words go to 0x5700 and the
            // pointer moves to 0x570C.
            WireFormat::PutDmaBlock(bytes, GetStackAddress(which, count), values.data(), count);
            Append(bytes);
        });
}

void USBConnection::AddDopplerDataToSendBufferDMA(int a, const int *values, int which, int n)
{
    Guard(
        [&]
        {
            if (!InRange(n, 0, MaxDopplerValues) || (n > 0 && values == nullptr) ||
                WireFormat::DmaBlockBytes(n + 1) > SendBufferSize)
                return;
            std::vector<int> words;
            words.reserve(static_cast<std::size_t>(n + 1));
            // Only the first word gets the Doppler offset; values are copied unchanged.
            words.push_back(static_cast<int>(static_cast<unsigned>(a) + Doppler));
            words.insert(words.end(), values, values + n);
            const int count = static_cast<int>(words.size());
            Bytes bytes;
            // n 12 makes a 13-word block, which selects the 507-word reflection ring.
            WireFormat::PutDmaBlock(bytes, GetStackAddress_1(which, count), words.data(), count);
            Append(bytes);
        });
}

int USBConnection::GetStackAddress(int which, int words)
{
    // Any which other than 1, such as 0 or 3, uses the second ring.
    if (which == 1)
        return AdvanceRing(directStack1, DirectStackBase1, DirectRingLength, words);
    return AdvanceRing(directStack2, DirectStackBase2, DirectRingLength, words);
}

int USBConnection::GetStackAddress_1(int which, int words)
{
    // The length is chosen per call, so on ring 1 at 0x5C00 + 494 a 13-word block wraps to 0x5C00,
    // since (494 + 13) % 507 = 0.
    const int length = words == 13 ? ReflectionRingLength13 : ReflectionRingLength;
    if (which == 1)
        return AdvanceRing(reflectionStack1, ReflectionStackBase1, length, words);
    return AdvanceRing(reflectionStack2, ReflectionStackBase2, length, words);
}

void USBConnection::ResetStacks()
{
    directStack1 = DirectStackBase1;
    directStack2 = DirectStackBase2;
    reflectionStack1 = ReflectionStackBase1;
    reflectionStack2 = ReflectionStackBase2;
}

// ---- receiving ----

bool USBConnection::GetRxData(char *buffer, unsigned n)
{
    try
    {
        std::lock_guard ftdi(ftdiMutex);
        std::size_t waiting = 0;
        // Too few waiting bytes read nothing, so partial input stays queued for a later call; a
        // null buffer is accepted only for n 0.
        if (closed || (buffer == nullptr && n > 0) || !deviceHandle->QueueStatus(waiting) || waiting < n)
            return false;
        // n 0 only checks that the device is open and its queue can be read.
        if (n == 0)
            return true;
        std::size_t read = 0;
        // Success only when the driver delivered all n bytes.
        return deviceHandle->Read(reinterpret_cast<unsigned char *>(buffer), n, read) && read == n;
    }
    catch (...)
    {
        return false;
    }
}
