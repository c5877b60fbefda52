/*
 * Checks the typography helpers. loadEmbeddedTypeface picks a TrueType face from the embedded
 * resources, displayFont and bodyFont use the house face at the asked height, and makeFont falls
 * back to the default sans serif. It also checks that every embedded face carries the umlauts and
 * ß, and that a held typeface cache is built only once. The last test counts build messages in a
 * log captured by DiagnosticsSandbox.
 */
#include "DiagnosticsSandbox.h"
#include "FontFile.h"
#include "core/DiagnosticLog.h"
#include "gui/kelm_Typography.h"

#include <gtest/gtest.h>

namespace
{
using namespace kelm::gui;

juce::MemoryBlock fontFile (const char* fileName)
{
    // Returns a copy of the bytes for an exact file name, or an empty block when no resource
    // matches.
    for (const auto& resource : embeddedResources())
        if (juce::String (resource.fileName) == fileName)
            return { resource.data, (size_t) resource.size };
    return {};
}

juce::String familyOf (const juce::Typeface::Ptr& typeface)
{
    // "(none)" stands for a null typeface, so the tables can expect a failed lookup as a string.
    return typeface == nullptr ? juce::String ("(none)") : typeface->getName();
}

TEST (Typography, BothRolesUseTheHouseFaceAtTheAskedHeight)
{
    const auto house = familyOf (loadEmbeddedTypeface ("CoFoSans"));
    // This family is what every other font must carry.
    ASSERT_EQ (house, "Lato");

    for (const auto& font : { displayFont (13.0f), bodyFont (13.0f) })
    {
        EXPECT_EQ (familyOf (font.getTypefacePtr()), house);
        EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);
    }
}

TEST (Typography, WithoutAFontResourceFontsFallBackToTheDefaultSansSerif)
{
    // An empty resource list gives no typeface at all.
    EXPECT_EQ (loadEmbeddedTypeface ("Inter", {}), nullptr);

    const auto font = makeFont (nullptr, 12.5f);
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (font.getTypefaceStyle(), "Regular");
    EXPECT_FLOAT_EQ (font.getHeight(), 12.5f);
}

TEST (Typography, ResourcesMatchByNameAndTrueTypeExtension)
{
    // lato and manrope own the bytes, and the EmbeddedResource entries below only point into them,
    // so these blocks must outlive the cases.
    const auto lato = fontFile ("CoFoSans.ttf");
    const auto manrope = fontFile ("Inter.ttf");
    ASSERT_GT (lato.getSize(), 0u);
    ASSERT_GT (manrope.getSize(), 0u);

    const EmbeddedResource latoAsOpenType { "CoFoSans.otf", lato.getData(), (int) lato.getSize() };
    const EmbeddedResource emptyHouseFace { "CoFoSans.ttf", nullptr, 0 };
    const EmbeddedResource manropeUpperCase { "Inter.TTF", manrope.getData(), (int) manrope.getSize() };
    const EmbeddedResource latoAsHouseFace { "CoFoSans.ttf", lato.getData(), (int) lato.getSize() };

    struct Case
    {
        const char* what;
        const char* requested;
        std::vector<EmbeddedResource> resources;
        const char* family;
    };
    // The cases establish these rules. The house file wins whatever is requested. A file counts
    // only if it has data and a ".ttf" extension in any letter case. The name stem is compared
    // case-sensitively, and an empty name takes the first TrueType file.
    const std::vector<Case> cases {
        { "the house face wins over the requested one", "Inter", { manropeUpperCase, latoAsHouseFace }, "Lato" },
        { "a file that is not TrueType is skipped", "Inter", { latoAsOpenType, manropeUpperCase }, "Manrope" },
        { "a resource without data is skipped", "Inter", { emptyHouseFace, manropeUpperCase }, "Manrope" },
        { "an empty name takes the first TrueType file", "", { latoAsOpenType, manropeUpperCase }, "Manrope" },
        { "names are compared case-sensitively", "inter", { manropeUpperCase }, "(none)" },
        { "no match at all", "Inter", { latoAsOpenType }, "(none)" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (familyOf (loadEmbeddedTypeface (c.requested, c.resources)), c.family) << c.what;
}

TEST (Typography, EveryEmbeddedFaceHasTheGermanLetters)
{
    const juce::String letters (juce::CharPointer_UTF8 ("ÄÖÜäöüß"));
    int faces = 0;
    for (const auto& resource : embeddedResources())
    {
        // Only files ending in .ttf, in any case, are checked. faces counts them so that an empty
        // list fails at the end.
        if (! juce::String (resource.fileName).endsWithIgnoreCase (".ttf"))
            continue;
        ++faces;
        const kelm::test::FontFile face (resource.data, (size_t) resource.size);
        ASSERT_TRUE (face.isValid()) << resource.fileName;
        for (const auto letter : letters)
            EXPECT_TRUE (face.hasGlyphFor (letter)) << juce::String::charToString (letter) << " in " << resource.fileName;
    }
    EXPECT_GT (faces, 0);
}

int countBuildLines (const DiagnosticsSandbox& sandbox)
{
    const auto lines = sandbox.rawLines ("TypographyTest");
    return (int) std::count_if (lines.begin(), lines.end(), [] (const std::string& line) {
        return line.find ("typeface cache BUILD (must stay rare - see kelm_Typography)") != std::string::npos;
    });
}

TEST (Typography, AHeldCacheIsNeverBuiltAgain)
{
    DiagnosticsSandbox sandbox;
    // The log must be named before any font is built, so that the build lines land where
    // countBuildLines reads.
    kelm::core::DiagnosticLog::instance().nameLogAfter ("TypographyTest");

    {
        // While holder lives the cache stays built: twenty font requests and a second acquire all
        // reuse it, and both holders reach the same object.
        const auto holder = acquireTypefaces();
        for (int paint = 0; paint < 10; ++paint)
        {
            displayFont (13.0f);
            bodyFont (12.0f);
        }
        const auto secondHolder = acquireTypefaces();
        EXPECT_EQ (&secondHolder->get(), &holder->get());
    }
    EXPECT_EQ (countBuildLines (sandbox), 1);

    // Nobody holds it now: every font request builds and drops the cache again.
    displayFont (13.0f);
    bodyFont (13.0f);
    EXPECT_EQ (countBuildLines (sandbox), 3);
}
} // namespace
