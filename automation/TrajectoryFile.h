#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

class RecordedSequence;

// The trajectory file: little-endian chunks "VTF " (file size - 8) enclosing "FMT " (a fixed
// 90-byte body with the room header), "DISP" at offset 106 (eight floats per point) and "EVEN"
// (16 times the event count, then per event tick, id, value count and the values). The writer
// makes the whole file in one buffer; the reader works on a buffer or streams a file, so that
// reading takes memory for what is stored only.
//
// A file that is not a trajectory file is rejected with a plain std::exception, as the trajectory
// editor and the playlist expect. So is a room header that the sound field window would not build
// as it is stored (RoomLimits::BuiltAsGiven); a header of zeros stands for a trajectory without one.
class TrajectoryFile
{
public:
    // The bytes up to and including the point count: all that probing a file needs.
    static constexpr std::size_t HeadSize = 114;
    // Files above this size are rejected unread and sequences that would make one are not written:
    // a day of points takes about 110 MB. Once read, a point takes 56 bytes for its 32 in the file
    // and an event 16 bytes plus its values for its 12 plus values, so that a file of this size
    // takes less than twice its size in memory.
    static constexpr std::uint64_t MaxFileSize = std::uint64_t{128} << 20;

    // The whole file of a sequence. Throws std::length_error for a sequence too large for the file.
    static std::vector<std::uint8_t> Encode(const RecordedSequence &sequence);
    // Replaces the sequence's content with the file's. On a failed check the sequence keeps the
    // header, points and events stored before it.
    static void Decode(std::span<const std::uint8_t> file, RecordedSequence &sequence);
    // The point count told by a file's head (its first bytes, at least HeadSize of them, and the
    // size of the whole file).
    static int ProbeLength(std::span<const std::uint8_t> head, std::uint64_t fileSize);

    // Decode, streamed from a file. False (the sequence untouched) when the file cannot be
    // opened; a file above MaxFileSize, or one that cannot be read to its end, is rejected as a
    // wrong file.
    static bool DecodeFile(const std::filesystem::path &path, RecordedSequence &sequence);
    // The head of a file and its size. False when the file cannot be opened or read; a file
    // above MaxFileSize is rejected as a wrong file.
    static bool ReadHead(const std::filesystem::path &path, std::vector<std::uint8_t> &head,
                         std::uint64_t &fileSize);
};
