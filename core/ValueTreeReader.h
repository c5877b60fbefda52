#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <cstdint>

namespace kelm::core
{
/** Reads one tree in JUCE's binary value-tree form (what juce::ValueTree::writeToStream
    writes) and yields what juce::ValueTree::readFromData yields, including the partial tree of
    a truncated stream, but never trusts a count in the stream.

    JUCE's reader loops as often as a count says, even past the end of the bytes, and reserves
    memory for it; a few hundred random bytes can keep it busy for many seconds. Here a loop
    over properties or children also ends with the bytes, nothing is reserved beyond what the
    bytes hold, and a block nested deeper than maxDepth or holding more than maxItems trees,
    properties and array elements is rejected, so reading costs time in proportion to the
    block's size and never exhausts the stack. */
class ValueTreeReader
{
public:
    /** An invalid tree when the bytes hold no tree or break the limits. Never throws. */
    static juce::ValueTree read (const void* data, size_t sizeInBytes);

    static constexpr int maxDepth = 32;
    static constexpr int maxItems = 1024;

private:
    ValueTreeReader (const void* data, size_t sizeInBytes);

    size_t remaining() const;
    uint8_t readByte();
    int readCompressedInt();
    uint64_t readLittleEndian (size_t numBytes);
    juce::String readString();
    juce::String textUpToNull (size_t numBytes);
    juce::ValueTree readTree (int depth);
    juce::var readVar (int depth);
    bool takeItem();

    const uint8_t* position;
    const uint8_t* const end;
    int itemsLeft = maxItems;
    bool rejected = false;
};
} // namespace kelm::core
