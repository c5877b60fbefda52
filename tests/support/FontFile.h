#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace kelm::test
{
/** A TrueType file as FreeType reads it. JUCE would quietly draw a character that the file
    lacks from another face, so what the file itself holds is asked of FreeType directly. */
class FontFile
{
public:
    FontFile (const void* data, size_t size);
    ~FontFile();

    bool isValid() const noexcept;
    juce::String family() const;
    juce::String style() const;
    bool hasGlyphFor (juce::juce_wchar character) const;

private:
    struct FreeTypeFace;

    juce::MemoryBlock bytes;
    std::unique_ptr<FreeTypeFace> face;
};
} // namespace kelm::test
