#!/usr/bin/env python3
"""Writes the trajectory test files of this folder from the file's byte layout alone.

The golden files must be what the program's writer produces for the sequences that the tests
build; the broken files each break one rule of the reader. Run it from anywhere:
    python3 tests/automation/data/make_trajectory_files.py
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def head(model, room, walls, flags, predelay, colour, volume, point_bytes):
    out = bytearray(114)
    out[0:4] = b"VTF "
    out[8:12] = b"FMT "
    struct.pack_into("<III", out, 12, 90, 3, 25)
    out[24] = model
    struct.pack_into("<3f", out, 28, *room)
    struct.pack_into("<4f", out, 40, *walls)
    out[64] = 1
    out[65] = flags
    struct.pack_into("<fff", out, 66, predelay, colour, volume)
    out[106:110] = b"DISP"
    struct.pack_into("<I", out, 110, point_bytes)
    return out


def trajectory(points, events, model=0, room=(0, 0, 0), walls=(0, 0, 0, 0), flags=0,
               predelay=0.0, colour=0.0, volume=0.0):
    out = head(model, room, walls, flags, predelay, colour, volume, 32 * len(points))
    for p in points:
        out += struct.pack("<8f", *p)
    out += b"EVEN" + struct.pack("<I", 16 * len(events))
    for tick, cid, values in events:
        out += struct.pack("<iii", tick, cid, len(values))
        out += struct.pack("<%df" % len(values), *values)
    fix_size(out)
    return out


def fix_size(data):
    struct.pack_into("<I", data, 4, len(data) - 8)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(bytes(data))


# The three-point trajectory of the tests: flags 5 = Autoset and Boom on, Modulation off.
POINTS = [
    (1.0, 2.0, -3.0, 0.5, 0.0, 0.0, 1.5707964, 1.0),
    (1.25, 2.0, -3.0, 0.5, 0.0, 0.1, 1.6, 1.0),
    (1.5, 2.5, -3.0, 0.5, 0.0, 0.2, 1.7, 1.25),
]
EVENTS = [
    (0, 1100, [1.0]),
    (2, 3021, [0.0, 0.125, 0.25, 0.5, 1.0, 2.0, -1.5, 100.0]),
]
ROOM = dict(model=2, room=(12.5, 8.25, 3.5), walls=(0.1, 0.2, 0.3, 0.4), flags=5,
            predelay=20.0, colour=0.5, volume=-6.0)

golden = trajectory(POINTS, EVENTS, **ROOM)
assert len(golden) == 278
write("empty.vtf", trajectory([], []))
write("three_points.vtf", golden)

EVEN_AT = 114 + 32 * 3
FIRST_EVENT = EVEN_AT + 8
SECOND_EVENT = FIRST_EVENT + 12 + 4


def variant(name, change, keep_size=False):
    data = bytearray(golden)
    change(data)
    if keep_size:
        fix_size(data)
    write(name, data)


def put_u32(at, value):
    return lambda d: struct.pack_into("<I", d, at, value)


def put_i32(at, value):
    return lambda d: struct.pack_into("<i", d, at, value)


def put_f32(at, value):
    return lambda d: struct.pack_into("<f", d, at, value)


def put_bytes(at, value):
    def change(d):
        d[at:at + len(value)] = value
    return change


# Rejected by the load and by the probe: the head.
variant("bad_size_field.vtf", put_u32(4, 278 - 8 - 1))
variant("bad_tag_vtf.vtf", put_bytes(0, b"VTF_"))
variant("bad_tag_fmt.vtf", put_bytes(8, b"FMT_"))
variant("bad_format_size.vtf", put_u32(12, 91))
variant("bad_version_2.vtf", put_u32(16, 2))
variant("bad_tick_40.vtf", put_u32(20, 40))
variant("bad_tag_disp.vtf", put_bytes(106, b"DISP".lower()))
variant("bad_points_past_end.vtf", put_u32(110, 32 * 6))

# Rejected by the load only; the probe reads the head and passes them.
variant("bad_byte64.vtf", put_bytes(64, b"\x00"))
variant("bad_field_model_4.vtf", put_bytes(24, b"\x04"))
variant("bad_room_nan.vtf", put_f32(28, math.nan))
variant("bad_room_height_0.vtf", put_f32(36, 0.0))
variant("bad_room_wall_5.vtf", put_f32(40, 5.0))
variant("bad_room_wall_negative.vtf", put_f32(52, -1.0))
variant("bad_predelay_inf.vtf", put_f32(66, math.inf))
variant("bad_point_inf.vtf", put_f32(114 + 32 + 16, -math.inf))
variant("bad_disp_33.vtf", put_u32(110, 33))  # one point; "EVEN" expected at 146
variant("bad_tag_even.vtf", put_bytes(EVEN_AT, b"NEVE"))
variant("bad_event_count_huge.vtf", put_u32(EVEN_AT + 4, 0xFFFFFFF0))
variant("bad_event_head_past_end.vtf", put_u32(EVEN_AT + 4, 16 * 3))
variant("bad_event_n_negative.vtf", put_i32(SECOND_EVENT + 8, -1))
variant("bad_event_n_huge.vtf", put_i32(SECOND_EVENT + 8, 0x40000000))

# Truncated files, each with its size field made to agree, so that the later checks are reached;
# files shorter than the size field are rejected by their first read.
for length in (0, 7, 8, 113, 114, 121):
    data = bytearray(golden[:length])
    if length >= 8:
        fix_size(data)
    write("bad_truncated_%d.vtf" % length, data)

# Accepted: a DISP size of 33 counts as one point, "EVEN" stands at 146; bytes after the last
# event are ignored.
one_point = trajectory(POINTS[:1], EVENTS[:1], **ROOM)
struct.pack_into("<I", one_point, 110, 33)
write("disp_33_one_point.vtf", one_point)
variant("trailing_bytes.vtf", lambda d: d.extend(b"\x00\x01\x02\x03"), keep_size=True)
