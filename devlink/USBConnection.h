#pragma once

#include "devlink/DeviceClock.h"
#include "devlink/DevlinkExport.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class DriverPort;

// The link to the unit: the only code that talks to it. At most one instance exists per process;
// the connection thread creates it with GetInstance(true), which opens the first listed unit and
// runs the identification handshake, and frees it with FreeInstance. Every other caller asks
// GetInstance(false) right before each device operation and skips the operation when it gets
// null. The pointer handed out keeps the instance alive for the whole call; after FreeInstance
// the device is closed at once and operations still running on the old instance do nothing.
//
// Every write is framed in 24-bit words, most significant byte first. Writes go out at once (one
// driver write per operation) or are appended to the 20,000-byte send buffer, which the scene
// tick flushes in one driver write every 25 ms. No exception leaves this class.
class DEVLINK_API USBConnection
{
public:
    static constexpr std::size_t SendBufferSize = 20000;
    static constexpr int DirectStackBase1 = 0x5700;
    static constexpr int DirectStackBase2 = 0x5800;
    static constexpr int ReflectionStackBase1 = 0x5C00;
    static constexpr int ReflectionStackBase2 = 0x5E00;

    // The progress callback of UpdateFirmware: called once for every line read.
    using Progress = std::function<void()>;

    ~USBConnection();
    USBConnection(const USBConnection &) = delete;
    USBConnection &operator=(const USBConnection &) = delete;

    // The instance; when none exists and create is true, opens the first listed unit and
    // identifies it (null when that fails; nothing stays open then).
    static std::shared_ptr<USBConnection> GetInstance(bool create);
    // Closes the device at once and lets go of the instance.
    static void FreeInstance();

    // Firmware version of the last successful handshake (0.0 before the first).
    static float GetVersion();
    // Serial number of the unit of the last connection (empty before the first).
    static std::string GetSerialNumber();
    // High nibble + 0.1 x low nibble: 0x11 is 1.1, 0x1A is 2.0.
    static float CharToVersion(char c);
    // The n characters as a hexadecimal number after "0x": reading stops at the first character
    // that is no hexadecimal digit; no digit gives 0.
    static int CharsToInt(const char *chars, int n);
    // Stores the low n bytes of value, most significant first; returns n (0 for n outside 0..4).
    static int IntToHex(int value, unsigned char *out, int n);

    // Sends the S1 records of a Motorola S-record file, each acknowledged by its checksum, then
    // the end byte 0x00. While it runs, every other write to the unit is dropped.
    bool UpdateFirmware(const std::string &fileName, const Progress &progress);
    // Sends the link mode byte that opens a firmware session and, in the same step, reserves the
    // link for the transfer: from then on every write and append other than UpdateFirmware's is
    // dropped, for as long as this instance lives.
    void BeginFirmwareSession(char linkMode);
    bool InFirmwareSession() const { return firmwareSession; }

    // Whether a real unit is behind the link (not the simulated one).
    bool RealUnit() const;

    // Sets the four ring pointers back to their bases.
    void ResetStacks();

    // Control messages: the control word 0x33, then the task word with bit 0.
    void SetOutputVolume(int output, int level);
    void MuteInput(int input);
    void OnInput(int input);
    void MuteOutput(int output);
    void OnOutput(int output);

    // Task word operations, each ending with one task write.
    void StartEqualizer(int n);
    void StopEqualizer(int n);
    void StartFX(int n);
    void StopFX(int n);
    void AddComTask(int mask);
    void RemoveComTask(int mask);
    // Sends the task word with the one-shot bits of mask, which are not kept.
    void GiveComTask(int mask);

    // Immediate writes.
    void SendCommand(int address, int value, bool last);
    // words interleave addresses and values: count must be even (and at least 2 with last).
    void SendCommands(const int *words, int count, bool last);
    void SendData(int start, const int *values, int count);
    void SendDataDMA(int address, const int *values, int count);
    void SendBytes(const char *bytes, int n);
    void TestDMA();
    void WriteProtected(const char *bytes, unsigned long n, unsigned long *written);

    // Appends to the send buffer. An append that does not fit flushes first and is dropped when
    // it still does not fit.
    void AddCommandToSendBuffer(int address, int value, bool last);
    void AddCommandsToSendBuffer(const int *words, int count, bool last);
    void AddDataToSendBuffer(int start, const int *values, int count);
    void AddDataToSendBufferDMA(int address, const int *values, int count);
    // A Doppler block [a + 0x800000][b][first][second] of 2n + 2 words at the next address of a
    // direct ring; the floats are truncated toward zero.
    void AddDopplerDataToSendBufferDMA(int a, int b, int which, const float *first, const float *second,
                                       int n);
    // A Doppler block [a + 0x800000][values] of n + 1 words at the next address of a reflection ring.
    void AddDopplerDataToSendBufferDMA(int a, const int *values, int which, int n);
    // The current pointer of directStack1 (which == 1) or directStack2, advanced by words.
    int GetStackAddress(int which, int words);
    // The same for reflectionStack1 / reflectionStack2 (ring of 507 words for 13-word blocks, else 500).
    int GetStackAddress_1(int which, int words);
    // Sends the buffer in one driver write. A failed or short write keeps the buffer and gives false.
    bool FlushSendBuffer();

    // Reads exactly n received bytes when at least n wait; never waits for data.
    bool GetRxData(char *buffer, unsigned n);

private:
    USBConnection(std::unique_ptr<DriverPort> port, std::shared_ptr<DeviceClock> clock);

    static std::shared_ptr<USBConnection> Open();
    bool Identify();
    bool PollByte(unsigned char &byte);
    void Discard();
    void Close();

    // Writes under ftdiMutex; false for a failed or short write. Dropped during a firmware
    // transfer or session unless it is the transfer's own.
    bool Write(const unsigned char *bytes, std::size_t n, std::size_t *written, bool transfer = false);
    bool Write(const std::vector<unsigned char> &bytes) { return Write(bytes.data(), bytes.size(), nullptr); }
    void Send(const std::optional<std::vector<unsigned char>> &bytes);
    void SendControl(int value);
    void SendTask(int word);
    void ChangeTask(int set, int clear);
    void ChangeMute(std::uint8_t &mask, int bit, bool mute, int base);
    bool Append(const std::vector<unsigned char> &bytes);
    void Append(const std::optional<std::vector<unsigned char>> &bytes);
    bool FlushLocked();
    bool TransferFirmware(const std::string &fileName, const Progress &progress);

    std::uint8_t inputMuteMask = 0;
    std::uint8_t outputMuteMask = 0;
    int comTaskWord = 0;
    std::unique_ptr<DriverPort> deviceHandle;
    std::shared_ptr<DeviceClock> clock;
    std::array<unsigned char, SendBufferSize> sendBuffer{};
    std::size_t sendBufferLength = 0;
    // The stacks are serialised by the scene's device lock, as their only callers hold it.
    int directStack1 = DirectStackBase1;
    int directStack2 = DirectStackBase2;
    int reflectionStack1 = ReflectionStackBase1;
    int reflectionStack2 = ReflectionStackBase2;

    // Lock order: taskMutex, then sendBufferMutex, then ftdiMutex; never the other way round.
    // ftdiMutex guards every driver call, sendBufferMutex the buffer, and taskMutex keeps changes
    // of comTaskWord and the mute masks in the order in which they reach the wire.
    std::mutex ftdiMutex;
    std::mutex sendBufferMutex;
    std::mutex taskMutex;
    bool closed = false;                       // under ftdiMutex
    std::atomic<bool> transferring = false;    // UpdateFirmware runs
    std::atomic<bool> firmwareSession = false; // only UpdateFirmware's bytes go out
};
