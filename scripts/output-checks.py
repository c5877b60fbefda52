#!/usr/bin/env python3
"""Checks of kelmhost's output files for scripts/wine-tests.sh, with nothing but the standard library.

    output-checks.py same-sound A.wav B.wav   two 32-bit float WAV files hold the same audio
    output-checks.py editor-image FILE.png W H  a PNG of W x H pixels that shows more than one colour
"""
import struct
import sys
import zlib

# Apart from rounding: the two builds' compilers and maths libraries differ in the last bits.
TOLERANCE = 1e-4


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


def same_sound(first, second):
    a, b = wav_samples(first), wav_samples(second)
    if a[:2] != b[:2] or len(a[2]) != len(b[2]):
        sys.exit(f"different formats or lengths: {a[:2]} {len(a[2])} against {b[:2]} {len(b[2])}")
    difference = max(abs(x - y) for x, y in zip(a[2], b[2]))
    loudest = max(abs(x) for x in a[2])
    print(f"largest difference {difference:.3g} at a peak of {loudest:.3g}")
    if loudest == 0 or difference > TOLERANCE:
        sys.exit("the renders differ")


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
    if len(sys.argv) == 4 and sys.argv[1] == "same-sound":
        same_sound(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 5 and sys.argv[1] == "editor-image":
        editor_image(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    else:
        sys.exit(__doc__)
