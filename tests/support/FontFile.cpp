/*
 * Opens a font held in memory with FreeType and answers only for that font: whether it loaded,
 * what its family and style names are, and whether it maps a character. The instance keeps its own
 * copy of the bytes, which the face reads from for its whole life.
 */
#include "FontFile.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace kelm::test
{
struct FontFile::FreeTypeFace
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    ~FreeTypeFace()
    {
        // The face is freed before the library that created it.
        if (face != nullptr)
            FT_Done_Face (face);
        if (library != nullptr)
            FT_Done_FreeType (library);
    }
};

FontFile::FontFile (const void* data, size_t size)
    : bytes (data, size), face (std::make_unique<FreeTypeFace>())
{
    if (FT_Init_FreeType (&face->library) != 0
        || FT_New_Memory_Face (face->library, static_cast<const FT_Byte*> (bytes.getData()), (FT_Long) bytes.getSize(), 0,
                               &face->face) != 0)
        face->face = nullptr;
}

FontFile::~FontFile() = default;

bool FontFile::isValid() const noexcept
{
    return face->face != nullptr;
}

juce::String FontFile::family() const
{
    return isValid() ? juce::String (face->face->family_name) : juce::String();
}

juce::String FontFile::style() const
{
    return isValid() ? juce::String (face->face->style_name) : juce::String();
}

bool FontFile::hasGlyphFor (juce::juce_wchar character) const
{
    return isValid() && FT_Get_Char_Index (face->face, (FT_ULong) character) != 0;
}
} // namespace kelm::test
