#include "automation/TrajectoryFile.h"

#include "automation/RecordedSequence.h"
#include "platform/FileReading.h"
#include "scene/RoomLimits.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace
{

constexpr std::uint32_t FormatBodySize = 90;
constexpr std::uint32_t FormatVersion = 3;
constexpr std::uint32_t MillisecondsPerTick = 25;
constexpr std::uint64_t PointSize = 32;
constexpr std::uint64_t EventHeadSize = 12;
constexpr std::uint64_t PointsAt = 114;
constexpr std::uint64_t EvenHeadSize = 8;
constexpr std::uint64_t FileHeadSize = PointsAt + EvenHeadSize;

// The rejection of a file that is not a trajectory file carries no text.
[[noreturn]] void Reject()
{
    throw std::exception();
}

class Writer
{
public:
    explicit Writer(std::vector<std::uint8_t> &bytes) : bytes(bytes) {}

    void Tag(std::size_t at, std::string_view tag) { std::memcpy(&bytes[at], tag.data(), 4); }
    void U8(std::size_t at, std::uint8_t value) { bytes[at] = value; }
    void U32(std::size_t at, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    void I32(std::size_t at, std::int32_t value) { U32(at, static_cast<std::uint32_t>(value)); }
    void F32(std::size_t at, float value) { U32(at, std::bit_cast<std::uint32_t>(value)); }

private:
    std::vector<std::uint8_t> &bytes;
};

std::uint32_t LittleU32(const std::uint8_t *bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return value;
}

// Reads little-endian fields at given offsets, from a buffer holding the whole file or streamed
// from a file in chunks (the offsets then only move forward); any field that would reach past the
// end rejects the file.
class Reader
{
public:
    // The most bytes a streamed read holds at once, unless one field is larger.
    static constexpr std::size_t Chunk = 64 * 1024;

    explicit Reader(std::span<const std::uint8_t> bytes) : memory(bytes), size(bytes.size()) {}
    explicit Reader(FileReading::RegularFile &file) : file(&file), size(file.Size()) {}

    std::uint64_t Size() const { return size; }
    void Need(std::uint64_t at, std::uint64_t count) const
    {
        if (at > size || count > size - at)
            Reject();
    }
    void ExpectTag(std::uint64_t at, std::string_view tag)
    {
        if (std::memcmp(Bytes(at, 4), tag.data(), 4) != 0)
            Reject();
    }
    std::uint8_t U8(std::uint64_t at) { return *Bytes(at, 1); }
    std::uint32_t U32(std::uint64_t at) { return LittleU32(Bytes(at, 4)); }
    std::int32_t I32(std::uint64_t at) { return static_cast<std::int32_t>(U32(at)); }
    float F32(std::uint64_t at) { return std::bit_cast<float>(U32(at)); }
    // A float of the room or of a point: only finite numbers describe one.
    float FiniteF32(std::uint64_t at)
    {
        const float value = F32(at);
        if (!std::isfinite(value))
            Reject();
        return value;
    }

    // `count` bytes from `at` on, valid until the next read.
    const std::uint8_t *Bytes(std::uint64_t at, std::size_t count)
    {
        Need(at, count);
        if (file == nullptr)
            return memory.data() + at;
        if (at < windowStart)
            Reject();
        if (at + count > windowStart + window.size())
        {
            // The bytes before `at` are done with; the window moves on by a chunk.
            const std::uint64_t windowEnd = windowStart + window.size();
            if (at < windowEnd)
                window.erase(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(at - windowStart));
            else
            {
                window.clear();
                if (at > windowEnd && !file->Seek(at))
                    Reject();
            }
            windowStart = at;
            const std::uint64_t end = std::min(size, at + std::max<std::uint64_t>(count, Chunk));
            const std::size_t kept = window.size();
            window.resize(static_cast<std::size_t>(end - at));
            // A file that shrinks or fails while it is read is no trajectory either.
            if (!file->ReadExactly(window.data() + kept, window.size() - kept))
                Reject();
        }
        return window.data() + (at - windowStart);
    }

private:
    std::span<const std::uint8_t> memory;
    FileReading::RegularFile *file = nullptr;
    std::vector<std::uint8_t> window;
    std::uint64_t windowStart = 0;
    std::uint64_t size;
};

// The checks the head of every trajectory file passes, both when it is loaded and when it is
// probed: the enclosing chunk's size against the file's, the format chunk's fixed fields.
void CheckHead(Reader &in, std::uint64_t fileSize)
{
    if (fileSize > TrajectoryFile::MaxFileSize)
        Reject();
    in.ExpectTag(0, "VTF ");
    if (std::uint64_t{in.U32(4)} + 8 != fileSize)
        Reject();
    in.ExpectTag(8, "FMT ");
    if (in.U32(12) != FormatBodySize || in.U32(16) != FormatVersion || in.U32(20) != MillisecondsPerTick)
        Reject();
}

// The point count of the "DISP" chunk, once its points and the "EVEN" head are known to fit.
std::uint64_t PointCountOf(Reader &in, std::uint64_t fileSize)
{
    in.ExpectTag(106, "DISP");
    const std::uint64_t count = in.U32(110) / PointSize;
    if (PointsAt + PointSize * count + EvenHeadSize > fileSize)
        Reject();
    return count;
}

point2D PointOf(Reader &in, std::uint64_t at)
{
    const float x = in.FiniteF32(at);
    return point2D(x, in.FiniteF32(at + 4));
}

} // namespace

std::vector<std::uint8_t> TrajectoryFile::Encode(const RecordedSequence &sequence)
{
    const RecordedEvents &events = sequence.Events();
    const std::uint64_t pointCount = static_cast<std::uint64_t>(sequence.PointCount());
    const std::uint64_t eventCount = events.Count();
    const std::uint64_t valueCount = events.ValueCount();
    const std::uint64_t size =
        FileHeadSize + PointSize * pointCount + EventHeadSize * eventCount + 4 * valueCount;
    if (size > MaxFileSize)
        throw std::length_error("trajectory too long for its file");

    std::vector<std::uint8_t> bytes(size, 0);
    Writer out(bytes);
    out.Tag(0, "VTF ");
    out.U32(4, static_cast<std::uint32_t>(size - 8));
    out.Tag(8, "FMT ");
    out.U32(12, FormatBodySize);
    out.U32(16, FormatVersion);
    out.U32(20, MillisecondsPerTick);

    std::uint8_t fieldModel = 0;
    float room[7] = {};
    bool autoset = false, modulation = false, boom = false;
    float predelay = 0, colour = 0, volume = 0;
    sequence.GetHeader(fieldModel, room[0], room[1], room[2], room[3], room[4], room[5], room[6], autoset,
                       modulation, boom, predelay, colour, volume);
    out.U8(24, fieldModel);
    for (std::size_t i = 0; i < 7; ++i)
        out.F32(28 + 4 * i, room[i]);
    out.U8(64, 1);
    out.U8(65, static_cast<std::uint8_t>((autoset ? 1 : 0) | (modulation ? 2 : 0) | (boom ? 4 : 0)));
    out.F32(66, predelay);
    out.F32(70, colour);
    out.F32(74, volume);

    out.Tag(106, "DISP");
    out.U32(110, static_cast<std::uint32_t>(PointSize * pointCount));
    std::size_t at = PointsAt;
    for (int i = 0; i < sequence.PointCount(); ++i, at += PointSize)
    {
        const RecordedPoint p = sequence.PointAt(i);
        const float fields[8] = {p.source1.x,  p.source1.y,  p.source2.x,       p.source2.y,
                                 p.listener.x, p.listener.y, p.listenerAzimuth, p.listenerReference};
        for (std::size_t f = 0; f < 8; ++f)
            out.F32(at + 4 * f, fields[f]);
    }

    out.Tag(at, "EVEN");
    out.U32(at + 4, static_cast<std::uint32_t>(16 * eventCount));
    at += EvenHeadSize;
    for (std::size_t e = 0; e < events.Count(); ++e)
    {
        const std::span<const float> values = events.ValuesAt(e);
        out.I32(at, events.TickAt(e));
        out.I32(at + 4, events.IdAt(e));
        out.I32(at + 8, static_cast<std::int32_t>(values.size()));
        at += EventHeadSize;
        for (const float value : values)
        {
            out.F32(at, value);
            at += 4;
        }
    }
    return bytes;
}

namespace
{

// A header of nothing but zeros (a byte 64 of 1 aside) is what a trajectory without a room header
// is written as.
bool NoHeader(std::uint8_t fieldModel, std::span<const float> room, std::uint8_t flags, float predelay,
              float colour, float volume)
{
    const auto zero = [](float value) { return std::bit_cast<std::uint32_t>(value) == 0; };
    return fieldModel == 0 && flags == 0 && std::all_of(room.begin(), room.end(), zero) && zero(predelay) &&
           zero(colour) && zero(volume);
}

void DecodeFrom(Reader &in, RecordedSequence &sequence)
{
    sequence.Clear();
    const std::uint64_t fileSize = in.Size();
    CheckHead(in, fileSize);

    const std::uint8_t fieldModel = in.U8(24);
    if (fieldModel > 3)
        Reject();
    float room[7];
    for (std::size_t i = 0; i < 7; ++i)
        room[i] = in.FiniteF32(28 + 4 * i);
    if (in.U8(64) != 1)
        Reject();
    const std::uint8_t flags = in.U8(65);
    const float predelay = in.FiniteF32(66);
    const float colour = in.FiniteF32(70);
    const float volume = in.FiniteF32(74);
    if (!NoHeader(fieldModel, room, flags, predelay, colour, volume))
    {
        // A trajectory's room is one the sound field window builds as it is stored: one it would
        // refuse, or bring to other sides, is no trajectory's room.
        if (!RoomLimits::BuiltAsGiven(room[0], room[1], room[2], {room[3], room[4], room[5], room[6]}))
            Reject();
        sequence.SetHeader(fieldModel, room[0], room[1], room[2], room[3], room[4], room[5], room[6],
                           (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, predelay, colour, volume);
    }
    const std::uint64_t pointCount = PointCountOf(in, fileSize);
    sequence.Reserve(static_cast<std::size_t>(pointCount), 0, 0);
    std::uint64_t at = PointsAt;
    for (std::uint64_t i = 0; i < pointCount; ++i, at += PointSize)
    {
        RecordedPoint point;
        point.source1 = PointOf(in, at);
        point.source2 = PointOf(in, at + 8);
        point.listener = PointOf(in, at + 16);
        point.listenerAzimuth = in.FiniteF32(at + 24);
        point.listenerReference = in.FiniteF32(at + 28);
        sequence.AddPoint(point);
    }

    in.ExpectTag(at, "EVEN");
    const std::uint64_t eventCount = in.U32(at + 4) / 16;
    at += EvenHeadSize;
    // Room for the events the rest of the file can hold at most, and for the values beside them:
    // together never more than a third above the bytes that hold them.
    const std::uint64_t rest = fileSize - at;
    const std::uint64_t eventRoom = std::min(eventCount, rest / EventHeadSize);
    sequence.Reserve(0, static_cast<std::size_t>(eventRoom),
                     eventRoom == 0 ? 0 : static_cast<std::size_t>((rest - EventHeadSize * eventRoom) / 4));
    // Each event is checked against the file's end before it is read, so a count that the file
    // cannot hold ends at the first missing event. The values pass through one buffer.
    std::vector<float> values;
    for (std::uint64_t e = 0; e < eventCount; ++e)
    {
        const std::uint8_t *head = in.Bytes(at, EventHeadSize);
        const auto tick = static_cast<std::int32_t>(LittleU32(head));
        const auto id = static_cast<std::int32_t>(LittleU32(head + 4));
        const auto n = static_cast<std::int32_t>(LittleU32(head + 8));
        at += EventHeadSize;
        if (n < 0)
            Reject();
        in.Need(at, 4 * static_cast<std::uint64_t>(n));
        values.resize(static_cast<std::size_t>(n));
        for (std::size_t done = 0; done < values.size();)
        {
            const std::size_t piece = std::min(values.size() - done, Reader::Chunk / 4);
            const std::uint8_t *bytes = in.Bytes(at, 4 * piece);
            for (std::size_t v = 0; v < piece; ++v)
                values[done + v] = std::bit_cast<float>(LittleU32(bytes + 4 * v));
            done += piece;
            at += 4 * piece;
        }
        sequence.AddEvent(tick, id, values);
    }
}

} // namespace

void TrajectoryFile::Decode(std::span<const std::uint8_t> file, RecordedSequence &sequence)
{
    Reader in(file);
    DecodeFrom(in, sequence);
}

int TrajectoryFile::ProbeLength(std::span<const std::uint8_t> head, std::uint64_t fileSize)
{
    Reader in(head);
    if (head.size() < HeadSize)
        Reject();
    CheckHead(in, fileSize);
    return static_cast<int>(PointCountOf(in, fileSize));
}

namespace
{

// Opens a file through the one reader: false when it cannot be opened or is not a regular file;
// a file above the size limit is rejected before anything is read.
bool Open(const std::filesystem::path &path, FileReading::RegularFile &file)
{
    if (file.Open(path, TrajectoryFile::MaxFileSize))
        return true;
    if (file.LastRefusal() == FileReading::RegularFile::Refusal::TooLarge)
        Reject();
    return false;
}

} // namespace

bool TrajectoryFile::DecodeFile(const std::filesystem::path &path, RecordedSequence &sequence)
{
    FileReading::RegularFile file;
    if (!Open(path, file))
        return false;
    Reader in(file);
    DecodeFrom(in, sequence);
    return true;
}

bool TrajectoryFile::ReadHead(const std::filesystem::path &path, std::vector<std::uint8_t> &head,
                              std::uint64_t &fileSize)
{
    FileReading::RegularFile file;
    if (!Open(path, file))
        return false;
    fileSize = file.Size();
    head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(HeadSize, fileSize)));
    return file.ReadExactly(head.data(), head.size());
}
