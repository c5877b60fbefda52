/*
 * Parses JUCE's binary value-tree stream from one bounded byte range. read() builds a reader over
 * the bytes. readTree then reads a type name, a compressed property count with name and var pairs,
 * and a compressed child count, recursing for each child. readVar decodes each property by its
 * type marker. All methods share one cursor, position, which only moves forward and is never left
 * past end, so reads beyond the bytes yield zeros or empty text. Every tree, property and array
 * element draws on the single itemsLeft budget through takeItem, and running it out or exceeding
 * maxDepth sets rejected, which makes read() discard the whole result.
 */
#include "ValueTreeReader.h"

#include <cstring>
#include <string>

namespace kelm::core
{
namespace
{
    // juce::var's type markers in the stream.
    enum VarMarker : uint8_t
    {
        intMarker = 1,
        boolTrueMarker = 2,
        boolFalseMarker = 3,
        doubleMarker = 4,
        stringMarker = 5,
        int64Marker = 6,
        arrayMarker = 7,
        binaryMarker = 8
    };
} // namespace

juce::ValueTree ValueTreeReader::read (const void* data, size_t sizeInBytes)
{
    if (data == nullptr || sizeInBytes == 0)
        return {};

    ValueTreeReader reader (data, sizeInBytes);
    auto tree = reader.readTree (0);
    // A partial tree from a truncated stream is returned as it stands; only a broken limit throws
    // the tree away.
    return reader.rejected ? juce::ValueTree() : tree;
}

ValueTreeReader::ValueTreeReader (const void* data, size_t sizeInBytes)
    : position (static_cast<const uint8_t*> (data)), end (position + sizeInBytes)
{
}

size_t ValueTreeReader::remaining() const { return static_cast<size_t> (end - position); }

// Past the end every read yields zeros, as juce::InputStream's readers do.
uint8_t ValueTreeReader::readByte() { return position < end ? *position++ : 0; }

uint64_t ValueTreeReader::readLittleEndian (size_t numBytes)
{
    // A read that would cross the end consumes the rest and yields 0, so every later read sees an
    // empty stream.
    if (remaining() < numBytes)
    {
        position = end;
        return 0;
    }

    uint64_t value = 0;
    for (size_t i = 0; i < numBytes; ++i)
        value |= static_cast<uint64_t> (position[i]) << (8 * i);
    position += numBytes;
    return value;
}

int ValueTreeReader::readCompressedInt()
{
    const auto sizeByte = readByte();
    // The first byte holds the count of value bytes in its low seven bits and the sign in its top
    // bit: 0x02 0x10 0x01 reads as 272, and 0x81 0x05 as -5.
    const auto numBytes = static_cast<size_t> (sizeByte & 0x7f);
    // A zero size byte, or one claiming more than four value bytes, reads as 0 and consumes only
    // the size byte.
    if (sizeByte == 0 || numBytes > 4)
        return 0;

    const auto magnitude = static_cast<uint32_t> (readLittleEndian (numBytes));
    // The magnitude is negated as unsigned, so no signed overflow can occur.
    return static_cast<int> ((sizeByte & 0x80) != 0 ? 0u - magnitude : magnitude);
}

juce::String ValueTreeReader::textUpToNull (size_t numBytes)
{
    const auto* begin = position;
    // Callers pass at most remaining(); the whole block is consumed even when a null ends the text
    // early.
    position += numBytes;

    const auto* nullByte = std::memchr (begin, 0, numBytes);
    const auto length = nullByte != nullptr ? static_cast<size_t> (static_cast<const uint8_t*> (nullByte) - begin)
                                            : numBytes;

    // The copy ends with a null, so decoding a broken UTF-8 sequence cannot run past the block.
    const std::string text (reinterpret_cast<const char*> (begin), length);
    return juce::String::fromUTF8 (text.c_str(), static_cast<int> (text.size()));
}

juce::String ValueTreeReader::readString()
{
    // Consumes through the terminating null; with no null left, the rest of the stream becomes the
    // string and the cursor reaches end.
    const auto* nullByte = std::memchr (position, 0, remaining());
    const auto consumed = nullByte != nullptr
                              ? static_cast<size_t> (static_cast<const uint8_t*> (nullByte) - position) + 1
                              : remaining();
    return textUpToNull (consumed);
}

bool ValueTreeReader::takeItem()
{
    // Once the budget is spent every further call fails, and rejected stays set for the rest of
    // the read.
    if (itemsLeft == 0)
        rejected = true;
    else
        --itemsLeft;
    return ! rejected;
}

juce::ValueTree ValueTreeReader::readTree (int depth)
{
    const auto type = readString();
    // An empty type name, including one read past the end, means no tree, which also stops the
    // caller's child loop.
    if (type.isEmpty())
        return {};

    // A tree too deep marks the read rejected, and takeItem then fails with it, so the whole
    // result is discarded.
    if (depth > maxDepth)
        rejected = true;
    if (! takeItem())
        return {};

    juce::ValueTree tree (type);

    const auto numProperties = readCompressedInt();
    // A negative count ends this tree with no properties or children read.
    if (numProperties < 0)
        return tree;

    // remaining() bounds the loop, so a huge count costs nothing once the bytes run out.
    for (int i = 0; i < numProperties && remaining() > 0 && ! rejected; ++i)
    {
        const auto name = readString();
        if (name.isNotEmpty() && takeItem())
            tree.setProperty (name, readVar (depth + 1), nullptr);
    }

    const auto numChildren = readCompressedInt();
    // Past the end readTree reads an empty type and returns an invalid tree, which breaks this
    // loop even with a huge count.
    for (int i = 0; i < numChildren && ! rejected; ++i)
    {
        auto child = readTree (depth + 1);
        if (! child.isValid())
            break;
        tree.appendChild (child, nullptr);
    }

    return tree;
}

juce::var ValueTreeReader::readVar (int depth)
{
    const auto numBytes = readCompressedInt();
    // Each var is prefixed by its size in bytes, marker included; zero or a negative size yields
    // void.
    if (numBytes <= 0)
        return {};

    const auto marker = readByte();
    // The payload length after the marker, cut to what is left, so a string or binary block never
    // reads past end.
    const auto payloadSize = juce::jmin (static_cast<size_t> (numBytes - 1), remaining());
    switch (marker)
    {
        case intMarker:
            // Fixed-size values take their width from the marker, not from the size prefix.
            return static_cast<int> (static_cast<uint32_t> (readLittleEndian (4)));
        case int64Marker:
            return static_cast<juce::int64> (readLittleEndian (8));
        case boolTrueMarker:
            return true;
        case boolFalseMarker:
            return false;
        case doubleMarker:
        {
            const auto bits = readLittleEndian (8);
            double value;
            // The eight bytes are copied as the double's bit pattern; memcpy avoids reading them
            // through a pointer of another type.
            std::memcpy (&value, &bits, sizeof (value));
            return value;
        }
        case stringMarker:
            return textUpToNull (payloadSize);
        case binaryMarker:
        {
            juce::MemoryBlock bytes (position, payloadSize);
            position += payloadSize;
            return bytes;
        }
        case arrayMarker:
        {
            // Arrays are the only var that nests, so they carry the depth check.
            if (depth > maxDepth)
            {
                rejected = true;
                return {};
            }

            // Past the end, elements read as void, as in JUCE's reader; the item limit ends the loop.
            juce::Array<juce::var> elements;
            const auto numElements = readCompressedInt();
            // Each element takes an item before it is read, so a count of millions stops after at
            // most maxItems items across the whole read.
            for (int i = 0; i < numElements && takeItem(); ++i)
                elements.add (readVar (depth + 1));
            return elements;
        }
        default:
            // An unknown marker skips its payload, as far as the bytes allow, and yields void.
            position += payloadSize;
            return {};
    }
}
} // namespace kelm::core
