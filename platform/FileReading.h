#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// Reading the files the program and the updater open. Every open of such a file goes through
// here: it never blocks (a FIFO or a device in a file's place is refused rather than waited on),
// refuses anything but a regular file, and never reads past the file's limit.
namespace FileReading
{

// Reads the whole of `file` into `bytes` when it is a regular file of at most `limit` bytes;
// false, leaving `bytes` empty, when it is missing, cannot be read, is larger, or is not a regular
// file.
bool ReadRegularFile(const std::filesystem::path &file, std::uintmax_t limit, std::string &bytes);

// A regular file of at most a given size, read in pieces (large files: trajectories, installers).
class RegularFile
{
public:
    // Why the last Open failed.
    enum class Refusal
    {
        None,
        Missing,    // nothing of that name (or a link to nothing)
        NotRegular, // a folder, FIFO, device or socket
        TooLarge,   // larger than the limit
        Unreadable, // it exists but cannot be opened or examined
    };

    RegularFile() = default;
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;
    ~RegularFile();

    // Opens `file` for reading. False, with nothing open, when it is missing, cannot be opened, is
    // not a regular file or is larger than `limit`; LastRefusal then tells which.
    bool Open(const std::filesystem::path &file, std::uintmax_t limit);
    // Why the last Open failed; None after one that succeeded.
    Refusal LastRefusal() const { return refusal; }
    void Close();
    bool IsOpen() const { return descriptor >= 0; }
    // The size the file had when it was opened.
    std::uintmax_t Size() const { return size; }
    // Reads up to `count` bytes from the current offset, never past the size the file had when it
    // was opened. Returns the number read (0 at that end), or -1 on an error.
    std::ptrdiff_t Read(void *buffer, std::size_t count);
    // Reads exactly `count` bytes; false when the file ends or fails first.
    bool ReadExactly(void *buffer, std::size_t count);
    // Moves the read offset; false when it lies past the size or the move fails.
    bool Seek(std::uintmax_t offset);
    // The open descriptor, for a caller that hands it on (it stays owned by this object).
    int Descriptor() const { return descriptor; }

private:
    int descriptor = -1;
    std::uintmax_t size = 0;
    std::uintmax_t offset = 0;
    Refusal refusal = Refusal::None;
};

} // namespace FileReading
