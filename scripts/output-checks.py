#!/usr/bin/env python3
"""Checks of rendered files for scripts/wine-tests.sh and the DAW tests, with nothing but the standard library.

    output-checks.py same-sound A.wav B.wav [TOLERANCE]
                                              two 32-bit float WAV files hold the same audio
    output-checks.py same-echoes REFERENCE.wav RENDER.wav...
                                              a click's echoes in the render (one file, or one mono
                                              file per channel) at the reference's samples and levels
    output-checks.py editor-image FILE.png W H  a PNG of W x H pixels that shows more than one colour
"""
import math
import struct
import sys
import zlib

# Apart from rounding: the two builds' compilers and maths libraries differ in the last bits.
TOLERANCE = 1e-4

# A click and its echoes are the loudest samples of runs above the floor; a delay's echoes are
# further apart than the gap, a filtered echo's ringing is not.
ECHO_FLOOR = 1e-3  # -60 dBFS
ECHO_GAP = 480
# Hosts cut blocks their own way, but the echoes must not move or change.
ECHO_POSITION_TOLERANCE = 2
ECHO_LEVEL_TOLERANCE_DB = 0.5
# Per channel: the reference's setting must make echoes, or a silent delay would pass.
MIN_ECHOES = 2


def wav_samples(path):
    with open(path, "rb") as stream:
        data = stream.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    position, channels, rate, samples = 12, 0, 0, None
    while position + 8 <= len(data):
        chunk, size = data[position:position + 4], struct.unpack_from("<I", data, position + 4)[0]
        body = data[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            _, channels, rate = struct.unpack_from("<HHI", body)
        elif chunk == b"data":
            samples = struct.unpack(f"<{len(body) // 4}f", body[:len(body) // 4 * 4])
        position += 8 + size + (size & 1)
    if samples is None:
        sys.exit(f"{path}: no audio")
    return channels, rate, samples


def same_sound(first, second, tolerance=TOLERANCE):
    a, b = wav_samples(first), wav_samples(second)
    if a[:2] != b[:2] or len(a[2]) != len(b[2]):
        sys.exit(f"different formats or lengths: {a[:2]} {len(a[2])} against {b[:2]} {len(b[2])}")
    difference = max(abs(x - y) for x, y in zip(a[2], b[2]))
    loudest = max(abs(x) for x in a[2])
    print(f"largest difference {difference:.3g} at a peak of {loudest:.3g}")
    if loudest == 0 or difference > tolerance:
        sys.exit("the renders differ")


def peaks(channels, samples, channel, length):
    """The click and its echoes on one channel of the first frames: [frame, value] each."""
    found, last = [], None
    for frame in range(length):
        value = samples[frame * channels + channel]
        if abs(value) < ECHO_FLOOR:
            continue
        if last is None or frame - last > ECHO_GAP:
            found.append([frame, value])
        elif abs(value) > abs(found[-1][1]):
            found[-1] = [frame, value]
        last = frame
    return found


def same_peak(expected, found):
    return (expected is not None and found is not None
            and abs(expected[0] - found[0]) <= ECHO_POSITION_TOLERANCE
            and (expected[1] > 0) == (found[1] > 0)
            and abs(20 * math.log10(abs(found[1]) / abs(expected[1]))) <= ECHO_LEVEL_TOLERANCE_DB)


def channel_files(paths):
    """One WAV file, or one mono file per channel (as DAWs bounce) read as one."""
    files = [wav_samples(path) for path in paths]
    if len(files) == 1:
        return files[0]
    if any(channels != 1 or rate != files[0][1] or len(samples) != len(files[0][2]) for channels, rate, samples in files):
        sys.exit("the render's channel files are not mono files of one rate and length")
    return len(files), files[0][1], [value for frame in zip(*(samples for _, _, samples in files)) for value in frame]


def same_echoes(reference_path, render_paths):
    reference, render = wav_samples(reference_path), channel_files(render_paths)
    if reference[:2] != render[:2]:
        sys.exit(f"the reference has {reference[0]} channels at {reference[1]} Hz, the render {render[0]} at {render[1]} Hz")
    channels, rate = reference[:2]
    length = len(reference[2]) // channels
    if len(render[2]) // channels < length:
        sys.exit(f"the render is shorter than the reference's {length} samples")

    print(f"{'channel':<8} {'peak':<8} {'reference frame, level':>24} {'render frame, level':>24}")
    mismatches, echoes = [], 0
    for channel in range(channels):
        expected = peaks(channels, reference[2], channel, length)
        found = peaks(channels, render[2], channel, length)
        if len(expected) - 1 < MIN_ECHOES:
            sys.exit(f"the reference has {len(expected) - 1} echoes on channel {channel + 1}; its setting must make {MIN_ECHOES} at least")
        echoes += max(len(found) - 1, 0)
        for index in range(max(len(expected), len(found))):
            pair = [peak[index] if index < len(peak) else None for peak in (expected, found)]
            name = "click" if index == 0 else f"echo {index}"
            print(f"{channel + 1:<8} {name:<8} " + " ".join(
                f"{'none':>24}" if peak is None else f"{peak[0]:>13} {peak[1]:>+10.5f}" for peak in pair))
            if not same_peak(*pair):
                mismatches.append(f"channel {channel + 1} {name}")
    print(f"Peaks above {ECHO_FLOOR:g}; tolerances {ECHO_POSITION_TOLERANCE} samples, {ECHO_LEVEL_TOLERANCE_DB} dB")
    if echoes == 0:
        sys.exit("the render has no echoes")
    if mismatches:
        sys.exit("the render differs from the reference at: " + ", ".join(mismatches))


def editor_image(path, width, height):
    with open(path, "rb") as stream:
        data = stream.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    size = struct.unpack_from(">II", data, 16)
    if size != (width, height):
        sys.exit(f"{path}: {size[0]} x {size[1]} pixels, not {width} x {height}")
    pixels, position = b"", 8
    while position < len(data):
        length, chunk = struct.unpack_from(">I4s", data, position)
        if chunk == b"IDAT":
            pixels += data[position + 8:position + 8 + length]
        position += 12 + length
    rows = zlib.decompress(pixels)
    # Each row starts with a filter byte; a flat image packs into very few distinct bytes.
    if len(set(rows)) < 16:
        sys.exit(f"{path}: the image is (nearly) empty")


if __name__ == "__main__":
    if len(sys.argv) in (4, 5) and sys.argv[1] == "same-sound":
        same_sound(*sys.argv[2:4], *map(float, sys.argv[4:]))
    elif len(sys.argv) >= 4 and sys.argv[1] == "same-echoes":
        same_echoes(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) == 5 and sys.argv[1] == "editor-image":
        editor_image(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    else:
        sys.exit(__doc__)
