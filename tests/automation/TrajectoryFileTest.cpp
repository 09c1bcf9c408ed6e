/*
 * Checks the trajectory file format through RecordedSequence's save, load and length probe, and
 * through TrajectoryFile's in-memory Encode, Decode and ProbeLength. Written files are compared
 * byte for byte with golden files in the test data folder, and loaded sequences field by field
 * with bit-exact float checks. An empty sequence's file is 122 bytes; each point adds 32 bytes,
 * and each event adds 12 bytes plus 4 per value, and the tests derive expected sizes from these.
 * Broken, oversized and unopenable files pin down what a failed load throws and what it leaves in
 * the sequence.
 */
#include "automation/TrajectoryFile.h"

#include "SequenceFixtures.h"
#include "automation/RecordedSequence.h"
#include "tests/support/TempFolder.h"

#include <bit>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <typeinfo>

namespace
{

// Set by the build to the folder that holds the golden and the broken .vtf files.
const std::filesystem::path dataDir = VANTREL_TEST_DATA_DIR;

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path &path)
{
    // Reads the whole file; a file that can't be opened gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes)
{
    // Replaces the file's contents with exactly these bytes.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t U32At(const std::vector<std::uint8_t> &bytes, std::size_t at)
{
    // Little-endian 32-bit read. The top byte is widened to unsigned first, so that values of 0x80
    // and up are not shifted into the sign bit of int.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

RecordedPoint PointFromFile(float s1x, float s1y, float s2x, float s2y, float lx, float ly, float azimuth,
                            float reference)
{
    // Set fills in x and y and derives the point's angle and distance from them.
    RecordedPoint p;
    p.source1.Set(s1x, s1y);
    p.source2.Set(s2x, s2y);
    p.listener.Set(lx, ly);
    p.listenerAzimuth = azimuth;
    p.listenerReference = reference;
    return p;
}

// The sequence that three_points.vtf holds (see make_trajectory_files.py in the data folder).
RecordedSequence ThreePoints()
{
    RecordedSequence s;
    // Field model 2, a room of 12.5 x 8.25 x 3.5 m, walls 0.1 to 0.4, then the flags true, false,
    // true (the first and third are the two that byte 65 holds), then three more values.
    s.SetHeader(2, 12.5f, 8.25f, 3.5f, 0.1f, 0.2f, 0.3f, 0.4f, true, false, true, 20.0f, 0.5f, -6.0f);
    s.AddPoint(PointFromFile(1.0f, 2.0f, -3.0f, 0.5f, 0.0f, 0.0f, 1.5707964f, 1.0f));
    s.AddPoint(PointFromFile(1.25f, 2.0f, -3.0f, 0.5f, 0.0f, 0.1f, 1.6f, 1.0f));
    s.AddPoint(PointFromFile(1.5f, 2.5f, -3.0f, 0.5f, 0.0f, 0.2f, 1.7f, 1.25f));
    // One value at tick 0 and eight values at tick 2 take 12 + 4 and 12 + 32 bytes, 60 in all.
    // With the 96 bytes of points that makes 122 + 96 + 60 = 278 bytes.
    s.AddEvent(0, 1100, 1.0f);
    s.AddEvent(2, 3021, {0.0f, 0.125f, 0.25f, 0.5f, 1.0f, 2.0f, -1.5f, 100.0f});
    return s;
}

// Everything the file keeps, bit for bit; the polar forms are recomputed from x and y.
void ExpectSameContent(const RecordedSequence &actual, const RecordedSequence &expected)
{
    ASSERT_EQ(actual.PointCount(), expected.PointCount());
    for (int i = 0; i < expected.PointCount(); ++i)
    {
        const RecordedPoint a = actual.PointAt(i);
        const RecordedPoint e = expected.PointAt(i);
        for (const auto &[x, y] :
             {std::pair{&a.source1, &e.source1}, {&a.source2, &e.source2}, {&a.listener, &e.listener}})
        {
            // Bit patterns are compared, so -0.0 differs from 0.0 and a NaN matches only the same
            // NaN.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(x->x), std::bit_cast<std::uint32_t>(y->x)) << i;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(x->y), std::bit_cast<std::uint32_t>(y->y)) << i;
            // Angle and distance must equal exactly what point2D computes from the expected x and
            // y.
            EXPECT_EQ(x->angle, point2D(y->x, y->y).angle) << i;
            EXPECT_EQ(x->distance, point2D(y->x, y->y).distance) << i;
        }
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.listenerAzimuth),
                  std::bit_cast<std::uint32_t>(e.listenerAzimuth));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.listenerReference),
                  std::bit_cast<std::uint32_t>(e.listenerReference));
    }
    ASSERT_EQ(actual.EventCount(), expected.EventCount());
    // Both event lists are walked in step; their counts were asserted equal, so e never runs past
    // its end.
    for (auto a = actual.Events().begin(), e = expected.Events().begin(); a != actual.Events().end();
         ++a, ++e)
    {
        EXPECT_EQ(a->first, e->first);
        EXPECT_EQ(a->second.GetId(), e->second.GetId());
        // A loaded event is never marked as coming from MIDI.
        EXPECT_FALSE(a->second.IsFromMidi());
        ASSERT_EQ(a->second.ValueCount(), e->second.ValueCount());
        for (int v = 0; v < a->second.ValueCount(); ++v)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(a->second.Values()[v]),
                      std::bit_cast<std::uint32_t>(e->second.Values()[v]));
    }
}

TEST(TrajectoryFile, WriterMatchesTheGoldenFilesByteForByte)
{
    // Saving an empty sequence writes 122 bytes.
    TempFolder folder;
    RecordedSequence().SaveToFile(folder / "empty.vtf");
    EXPECT_EQ(ReadBytes(folder / "empty.vtf"), ReadBytes(dataDir / "empty.vtf"));
    EXPECT_EQ(ReadBytes(folder / "empty.vtf").size(), 122u);

    const RecordedSequence three = ThreePoints();
    three.SaveToFile(folder / "three.vtf");
    const auto bytes = ReadBytes(folder / "three.vtf");
    EXPECT_EQ(bytes, ReadBytes(dataDir / "three_points.vtf"));
    ASSERT_EQ(bytes.size(), 278u);
    EXPECT_EQ(U32At(bytes, 4), 270u);           // size - 8
    EXPECT_EQ(U32At(bytes, 110), 96u);          // DISP: 32 per point
    EXPECT_EQ(U32At(bytes, 114 + 96 + 4), 32u); // EVEN: 16 per event
    EXPECT_EQ(bytes[65], 5);                    // Autoset and Boom
}

TEST(TrajectoryFile, GoldenFilesReadBack)
{
    RecordedSequence s;
    s.AddPoint(PointOf(9)); // replaced by the load
    s.LoadFromFile(dataDir / "three_points.vtf");
    ExpectSameContent(s, ThreePoints());
    EXPECT_TRUE(s.HasHeader());
    EXPECT_EQ(s.CurrentTick(), 2); // the last point read is current
    EXPECT_TRUE(s.IsInRange());

    EXPECT_EQ(HeaderOf(s), HeaderOf(ThreePoints()));
    EXPECT_EQ(HeaderOf(s).fieldModel, 2);
    EXPECT_EQ(HeaderOf(s).wall3, 0.4f);
    EXPECT_FALSE(HeaderOf(s).modulation);
    EXPECT_TRUE(HeaderOf(s).boom);
    // The probe gives the point count without loading the sequence.
    EXPECT_EQ(RecordedSequence::ReadLength(dataDir / "three_points.vtf"), 3);

    // The writer's file of a trajectory without a room header: zeros, read back as no header (a
    // room of 0 x 0 x 0 m is none the scene could take).
    s.LoadFromFile(dataDir / "empty.vtf");
    EXPECT_EQ(s.PointCount(), 0);
    EXPECT_EQ(s.EventCount(), 0u);
    EXPECT_FALSE(s.HasHeader());
    EXPECT_EQ(RecordedSequence::ReadLength(dataDir / "empty.vtf"), 0);

    // A DISP size of 33 counts as one point; bytes after the last event mean nothing.
    s.LoadFromFile(dataDir / "disp_33_one_point.vtf");
    // 33 / 32 rounds down to one point, and the event after the spare byte still reads.
    EXPECT_EQ(s.PointCount(), 1);
    EXPECT_EQ(s.EventCount(), 1u);
    s.LoadFromFile(dataDir / "trailing_bytes.vtf");
    ExpectSameContent(s, ThreePoints());
}

TEST(TrajectoryFile, RoundTripKeepsEverythingExactly)
{
    RecordedSequence s;
    // The room's sides next to the ends of their range, a height next to 0.
    s.SetHeader(0, std::nextafter(1.0f, 2.0f), std::nextafter(30.0f, 0.0f), 1e-38f, -0.0f, 1.0f / 3, 0.7f,
                1.0f, false, true, false, 0.1f, 1e-40f, -96.0f);
    // More points than the reader reads in one chunk, so that fields straddle its chunks.
    for (int i = 0; i < 3000; ++i)
    {
        // k runs from -20 to about 22.8 in steps of 1/70, so the coordinates cover negatives, the
        // crossing of zero, fractions and squares up to about 522.
        const float k = static_cast<float>(i) / 70.0f - 20.0f;
        s.AddPoint(PointFromFile(k, -k / 3, std::sin(k), std::cos(k), k * k, -0.0f, k / 11, 1e-20f * k));
    }
    // The events include two at the same tick, a negative tick, a NaN value, eight values and none
    // at all; the file must keep them all, in their order.
    s.AddEvent(5, 2000, 0.1f, 0.9f);
    s.AddEvent(5, 1, std::numeric_limits<float>::quiet_NaN());
    s.AddEvent(-3, 10000, 2.0f, 74.0f);
    s.AddEvent(1000, 3000, std::vector<float>(8, 1.0f / 3));
    s.AddEvent(7, 42, std::vector<float>{});

    TempFolder folder;
    s.SaveToFile(folder / "t.vtf");
    RecordedSequence back;
    back.LoadFromFile(folder / "t.vtf");
    ExpectSameContent(back, s);
    // 122 + 32 * 3000 for the points + 12 * 5 for the event heads + 4 per value. With 13 values (2
    // + 1 + 2 + 8 + 0) that makes 122 + 96000 + 60 + 52 = 96234 bytes.
    EXPECT_EQ(std::filesystem::file_size(folder / "t.vtf"),
              122u + 32u * 3000 + 12u * 5 + 4u * static_cast<unsigned>(s.TotalValueCount()));
    EXPECT_EQ(RecordedSequence::ReadLength(folder / "t.vtf"), 3000);

    // Saving replaces a longer file completely.
    RecordedSequence().SaveToFile(folder / "t.vtf");
    EXPECT_EQ(std::filesystem::file_size(folder / "t.vtf"), 122u);
}

// One broken golden file and what loading it over a four-point sequence must leave behind.
struct BrokenCase
{
    const char *file;
    int probe;        // the probe's answer; Rejected when it throws too
    bool headerValid; // what the failed load leaves
    // Points and events left after the failed load, in place of the four points the sequence
    // started with.
    int points;
    std::size_t events;
};

// Marks cases whose length probe throws as well as the load.
constexpr int Rejected = -1;

TEST(TrajectoryFile, BrokenFilesAreRejectedAsWrongFiles)
{
    // Failures before or within the room header leave no header. Later failures keep the header
    // and whatever points and events were read before the damage.
    const BrokenCase cases[] = {
        {"bad_size_field.vtf", Rejected, false, 0, 0},
        {"bad_tag_vtf.vtf", Rejected, false, 0, 0},
        {"bad_tag_fmt.vtf", Rejected, false, 0, 0},
        {"bad_format_size.vtf", Rejected, false, 0, 0},
        {"bad_version_2.vtf", Rejected, false, 0, 0},
        {"bad_tick_40.vtf", Rejected, false, 0, 0},
        {"bad_tag_disp.vtf", Rejected, true, 0, 0},
        {"bad_points_past_end.vtf", Rejected, true, 0, 0},
        {"bad_truncated_0.vtf", Rejected, false, 0, 0},
        {"bad_truncated_7.vtf", Rejected, false, 0, 0},
        {"bad_truncated_8.vtf", Rejected, false, 0, 0},
        {"bad_truncated_113.vtf", Rejected, true, 0, 0},
        {"bad_truncated_114.vtf", Rejected, true, 0, 0},
        {"bad_truncated_121.vtf", Rejected, true, 0, 0},
        // The probe reads the head only: these pass it and fail the load.
        {"bad_byte64.vtf", 3, false, 0, 0},
        {"bad_field_model_4.vtf", 3, false, 0, 0},
        {"bad_room_nan.vtf", 3, false, 0, 0},
        // Rooms the sound field window would refuse to apply.
        {"bad_room_height_0.vtf", 3, false, 0, 0},
        {"bad_room_wall_5.vtf", 3, false, 0, 0},
        {"bad_room_wall_negative.vtf", 3, false, 0, 0},
        {"bad_predelay_inf.vtf", 3, false, 0, 0},
        {"bad_point_inf.vtf", 3, true, 1, 0},
        {"bad_disp_33.vtf", 1, true, 1, 0},
        {"bad_tag_even.vtf", 3, true, 3, 0},
        {"bad_event_count_huge.vtf", 3, true, 3, 2},
        {"bad_event_head_past_end.vtf", 3, true, 3, 2},
        {"bad_event_n_negative.vtf", 3, true, 3, 1},
        {"bad_event_n_huge.vtf", 3, true, 3, 1},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.file);
        // Starts with four points, so a failed load must visibly replace them.
        RecordedSequence s = SequenceOf(4);
        bool thrown = false;
        try
        {
            s.LoadFromFile(dataDir / c.file);
        }
        catch (const std::exception &e)
        {
            thrown = true;
            EXPECT_EQ(typeid(e), typeid(std::exception)); // the plain wrong-file error
        }
        EXPECT_TRUE(thrown);
        EXPECT_EQ(s.HasHeader(), c.headerValid);
        EXPECT_EQ(s.PointCount(), c.points);
        EXPECT_EQ(s.EventCount(), c.events);

        // The probe must agree with the table: it throws where the table says Rejected, and
        // otherwise returns that point count from the head alone.
        if (c.probe == Rejected)
            EXPECT_THROW(RecordedSequence::ReadLength(dataDir / c.file), std::exception);
        else
            EXPECT_EQ(RecordedSequence::ReadLength(dataDir / c.file), c.probe);
    }
}

TEST(TrajectoryFile, ARoomIsReadOnlyAsTheSoundFieldWindowBuildsIt)
{
    // A length or width the window would bring to 1 to 30 m makes a room that differs from the
    // scene's at every seek: it is no trajectory's room.
    struct Case
    {
        float length, width, height;
        bool read;
    };
    // Lengths and widths must lie within 1 to 30 m and the height above 0. Negative, huge,
    // just-outside and zero values fail, while both ends of the range and a 0.5 m height are read.
    const Case cases[] = {
        {1e30f, -4.0f, 3.0f, false}, {8.0f, -4.0f, 3.0f, false}, {0.999f, 6.0f, 3.0f, false},
        {30.01f, 6.0f, 3.0f, false}, {8.0f, 6.0f, 0.0f, false},  {1.0f, 30.0f, 3.0f, true},
        {30.0f, 1.0f, 0.5f, true},   {8.0f, 6.0f, 3.0f, true},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.length << " x " << c.width << " x " << c.height);
        RecordedSequence written;
        written.SetHeader(2, c.length, c.width, c.height, 0.9f, 0.9f, 0.9f, 0.9f, true, false, false, 0, 1,
                          0);
        written.AddPoint(PointOf(1));
        // Encoded in memory, so no file is involved.
        const auto bytes = TrajectoryFile::Encode(written);
        // Starts with four points, so a refused decode must clear them, leaving no header and no
        // points.
        RecordedSequence read = SequenceOf(4);
        if (c.read)
        {
            EXPECT_NO_THROW(TrajectoryFile::Decode(bytes, read));
            EXPECT_EQ(HeaderOf(read), HeaderOf(written));
        }
        else
        {
            EXPECT_THROW(TrajectoryFile::Decode(bytes, read), std::exception);
            EXPECT_FALSE(read.HasHeader());
        }
        EXPECT_EQ(read.PointCount(), c.read ? 1 : 0);
        // The probe reads the head only.
        EXPECT_EQ(TrajectoryFile::ProbeLength(std::span(bytes).first(TrajectoryFile::HeadSize), bytes.size()),
                  1);
    }
}

TEST(TrajectoryFile, FilesThatCannotBeOpenedAreNotErrors)
{
    TempFolder folder;
    RecordedSequence s = SequenceOf(3);
    s.SetHeader(1, 1, 1, 1, 0, 0, 0, 0, false, false, false, 0, 0, 0);
    // A missing file loads as an empty sequence without a header and raises no error.
    EXPECT_NO_THROW(s.LoadFromFile(folder / "missing.vtf"));
    EXPECT_EQ(s.PointCount(), 0);
    EXPECT_FALSE(s.HasHeader());
    // A folder is treated the same way, and the probe gives 0 for both.
    EXPECT_NO_THROW(s.LoadFromFile(folder.Path()));
    EXPECT_EQ(RecordedSequence::ReadLength(folder / "missing.vtf"), 0);
    EXPECT_EQ(RecordedSequence::ReadLength(folder.Path()), 0);
}

TEST(TrajectoryFile, FailedSavesAreReported)
{
    TempFolder folder;
    const RecordedSequence s = ThreePoints();
    // A path whose folders don't exist and a path that is a folder both throw std::runtime_error.
    EXPECT_THROW(s.SaveToFile(folder / "no" / "such" / "folder.vtf"), std::runtime_error);
    EXPECT_THROW(s.SaveToFile(folder.Path()), std::runtime_error);

    // A refused save leaves the old file whole: here the name is a link to it, which a save never
    // writes through.
    RecordedSequence().SaveToFile(folder / "kept.vtf");
    std::filesystem::create_symlink(folder / "kept.vtf", folder / "link.vtf");
    EXPECT_THROW(s.SaveToFile(folder / "link.vtf"), std::runtime_error);
    // The link's target still holds the empty sequence's bytes, and the link itself was not
    // replaced by a file.
    EXPECT_EQ(ReadBytes(folder / "kept.vtf"), ReadBytes(dataDir / "empty.vtf"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.vtf"));
}

TEST(TrajectoryFile, OversizedFilesAreRejectedUnread)
{
    // A sparse file above the limit whose head is a valid trajectory head of that size.
    TempFolder folder;
    const auto path = folder / "huge.vtf";
    auto bytes = ReadBytes(dataDir / "empty.vtf");
    const std::uint64_t size = TrajectoryFile::MaxFileSize + 8;
    const std::uint32_t field = static_cast<std::uint32_t>(size - 8);
    // Writes size - 8 into the four bytes at offset 4, low byte first, as U32At reads them.
    for (int i = 0; i < 4; ++i)
        bytes[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(field >> (8 * i));
    WriteBytes(path, bytes);
    // Extends the file to its full size; the loader must reject it by its size before reading its
    // body.
    std::filesystem::resize_file(path, size);

    RecordedSequence s;
    // Both the load and the probe throw, and the sequence is left empty.
    EXPECT_THROW(s.LoadFromFile(path), std::exception);
    EXPECT_EQ(s.PointCount(), 0);
    EXPECT_THROW(RecordedSequence::ReadLength(path), std::exception);
}

TEST(TrajectoryFile, DecodeWorksOnAMemoryBuffer)
{
    // Encode gives exactly the bytes of the golden file.
    const auto bytes = TrajectoryFile::Encode(ThreePoints());
    EXPECT_EQ(bytes, ReadBytes(dataDir / "three_points.vtf"));
    RecordedSequence s;
    TrajectoryFile::Decode(bytes, s);
    ExpectSameContent(s, ThreePoints());
    EXPECT_EQ(TrajectoryFile::ProbeLength(std::span(bytes).first(TrajectoryFile::HeadSize), bytes.size()), 3);
    // 113 bytes are too few for the head, so the probe throws; an empty buffer makes Decode throw.
    EXPECT_THROW(TrajectoryFile::ProbeLength(std::span(bytes).first(113), bytes.size()), std::exception);
    EXPECT_THROW(TrajectoryFile::Decode({}, s), std::exception);
}

} // namespace
