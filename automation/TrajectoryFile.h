#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

class RecordedSequence;

// The trajectory file: little-endian chunks "VTF " (file size - 8) enclosing "FMT " (a fixed
// 90-byte body with the room header), "DISP" at offset 106 (eight floats per point) and "EVEN"
// (16 times the event count, then per event tick, id, value count and the values). Both directions
// work on one buffer holding the whole file.
//
// A file that is not a trajectory file is rejected with a plain std::exception, as the trajectory
// editor and the playlist expect.
class TrajectoryFile
{
public:
    // The bytes up to and including the point count: all that probing a file needs.
    static constexpr std::size_t HeadSize = 114;
    // Files above this size are rejected unread; a day-long trajectory takes about 110 MB.
    static constexpr std::uint64_t MaxFileSize = std::uint64_t{1} << 30;

    // The whole file of a sequence. Throws std::length_error for a sequence too large for the file.
    static std::vector<std::uint8_t> Encode(const RecordedSequence &sequence);
    // Replaces the sequence's content with the file's. On a failed check the sequence keeps the
    // header, points and events stored before it.
    static void Decode(std::span<const std::uint8_t> file, RecordedSequence &sequence);
    // The point count told by a file's head (its first bytes, at least HeadSize of them, and the
    // size of the whole file).
    static int ProbeLength(std::span<const std::uint8_t> head, std::uint64_t fileSize);

    // Read a whole file, or its head and size. False when the file cannot be opened or read;
    // a file above MaxFileSize is rejected as a wrong file.
    static bool ReadFile(const std::filesystem::path &path, std::vector<std::uint8_t> &bytes);
    static bool ReadHead(const std::filesystem::path &path, std::vector<std::uint8_t> &head,
                         std::uint64_t &fileSize);
};
