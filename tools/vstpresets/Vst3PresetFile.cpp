/*
 * Builds a .vstpreset in memory in one pass: a header with a placeholder offset, then the
 * component state, then the chunk list. It finally seeks back to fill in the offset.
 */
#include "Vst3PresetFile.h"

namespace kelm::vstpresets
{
namespace
{
    constexpr int formatVersion = 1;
    constexpr int classIdLength = 32;

    void writeId (juce::OutputStream& out, const char* id) { out.write (id, 4); }
} // namespace

juce::MemoryBlock Vst3PresetFile::create (const juce::String& classId, const juce::MemoryBlock& componentState)
{
    // Only debug builds check this length. The write below always copies 32 bytes of the ID.
    jassert (classId.length() == classIdLength);

    juce::MemoryBlock file;
    juce::MemoryOutputStream out (file, false);

    // Header: magic, version, class ID, then where the chunk list starts (all little-endian).
    writeId (out, "VST3");
    out.writeInt (formatVersion);
    out.write (classId.toRawUTF8(), classIdLength);
    const auto chunkListOffsetPosition = out.getPosition();
    out.writeInt64 (0);

    // The header takes 4 + 4 + 32 + 8 = 48 bytes, so the state starts at 48. With 100 bytes of
    // state, the chunk list starts at 148.
    const auto componentOffset = out.getPosition();
    out.write (componentState.getData(), componentState.getSize());

    const auto chunkListOffset = out.getPosition();
    writeId (out, "List");
    // The list names a single chunk, "Comp", with its offset and size.
    out.writeInt (1);
    writeId (out, "Comp");
    out.writeInt64 (componentOffset);
    out.writeInt64 ((juce::int64) componentState.getSize());

    // The placeholder is patched only after the list's position is known.
    out.setPosition (chunkListOffsetPosition);
    out.writeInt64 (chunkListOffset);
    out.flush();
    return file;
}

juce::String Vst3PresetFile::fileNameFor (const juce::String& presetName)
{
    // Slashes are replaced before the legal-name step, so "Tape/Warm" becomes
    // "Tape-Warm.vstpreset".
    return juce::File::createLegalFileName (presetName.replaceCharacter ('/', '-')) + fileExtension;
}
} // namespace kelm::vstpresets
