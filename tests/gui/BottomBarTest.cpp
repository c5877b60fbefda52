/*
 * Tests BottomBar's layout and drawing at the delay editor's 640 x 44, using WidgetFixture's
 * processor and theme. Controls are found with childrenOf and their bounds are compared with fixed
 * pixel positions. Drawn content (captions, logo, credit line) is located by scanning component
 * snapshots column by column. labelWidth predicts a caption's width from the display font at 12.
 * firstDrawnColumn and lastDrawnColumn look for any pixel differing from one fixed colour. A
 * second bar built on DeltaProcessor shows how an extra toggle shifts the layout.
 */
#include "ComponentSearch.h"
#include "DeltaProcessor.h"
#include "ProductInfo.h"
#include "WidgetFixture.h"
#include "gui/BottomBar.h"
#include "gui/kelm_Typography.h"

#include <cmath>

namespace
{
using namespace kelm::gui;
using namespace kelm::test;

/** The bar at the delay editor's width. */
class BottomBarTest : public WidgetFixture
{
protected:
    // Sizing in the constructor lays out every child before each test. At height 44, a 28-high
    // toggle sits at y (44 - 28) / 2 = 8 and a 22-high chip at (44 - 22) / 2 = 11.
    BottomBarTest() { bar.setBounds (0, 0, 640, 44); }

    int labelWidth (const juce::String& label) const
    {
        // The text width is rounded up and 8 is added for the caption's padding; the chip-spacing
        // expectations are built from this.
        return (int) std::ceil (displayFont (12.0f).getStringWidthFloat (label)) + 8;
    }

    BottomBar bar { processor, theme };
};

TEST_F (BottomBarTest, ControlsSitWhereTheLayoutPutsThem)
{
    juce::Component centre;
    bar.addChip ("mix", "mix", "Mix: Dry/Wet 0-100 %");
    // With a width of 96 the centre sits at (640 - 96) / 2 = 272.
    bar.setCentre (&centre, 96);

    const auto toggles = childrenOf<RoundToggle> (bar);
    ASSERT_EQ (toggles.size(), 1u) << "the delay has no delta switch";
    // The bypass toggle is 14 pixels from the left edge.
    EXPECT_EQ (toggles[0]->getBounds(), juce::Rectangle<int> (14, 8, 28, 28));
    EXPECT_EQ (toggles[0]->getTitle(), "bypass: plugin klanglos durchschleifen");

    const auto chips = childrenOf<ValueChip> (bar);
    ASSERT_EQ (chips.size(), 1u);
    // The rightmost chip spans 542 to 608, leaving 32 pixels at the right edge.
    EXPECT_EQ (chips[0]->getBounds(), juce::Rectangle<int> (542, 11, 66, 22));
    EXPECT_EQ (centre.getBounds(), juce::Rectangle<int> (272, 11, 96, 22));

    // A width of 0 selects the automatic size: a quarter of 640 is 160, capped at 130, giving x =
    // (640 - 130) / 2 = 255.
    bar.setCentre (&centre, 0);
    EXPECT_EQ (centre.getBounds(), juce::Rectangle<int> (255, 11, 130, 22)) << "automatic: a quarter, at most 130";
}

TEST_F (BottomBarTest, ChipsLineUpFromTheRightInTheOrderTheyWereAdded)
{
    bar.addChip ("mix", "mix", {});
    bar.addChip ("tone", "tone", {});
    // This id names no parameter of the processor, so no chip should be created for it.
    bar.addChip ("level", "no-such-parameter", {});

    const auto chips = childrenOf<ValueChip> (bar);
    ASSERT_EQ (chips.size(), 2u) << "an unknown parameter adds nothing";
    EXPECT_EQ (chips[1]->getBounds(), juce::Rectangle<int> (542, 11, 66, 22)) << "the last one at the right edge";
    // The second chip's caption takes labelWidth("tone") left of x 542, then a 10-pixel gap; the
    // first chip must end exactly there.
    EXPECT_EQ (chips[0]->getRight(), 542 - labelWidth ("tone") - 10) << "the first left of the second's caption";
    EXPECT_EQ (chips[0]->getY(), 11);
}

TEST_F (BottomBarTest, ACaptionKeepsItsDistanceFromItsChip)
{
    bar.addChip ("mix", "mix", {});
    const auto& chip = *childrenOf<ValueChip> (bar)[0];
    const auto image = bar.createComponentSnapshot (bar.getLocalBounds());

    // The caption's text is far darker than the bar, and than the chip's faint shadow.
    int lastInk = -1;
    // Scans every column left of the chip over the chip's rows. lastInk ends as the rightmost
    // column with a pixel more than 0.15 darker than the bar's background, or -1 if there is none.
    for (int x = 0; x < chip.getX(); ++x)
        for (int y = chip.getY(); y < chip.getBottom(); ++y)
            if (image.getPixelAt (x, y).getBrightness() < theme.barBackground.getBrightness() - 0.15f)
                lastInk = x;

    // The ink must lie within one caption width of the chip, so it is the caption and not the
    // toggle or logo further left.
    ASSERT_GT (lastInk, chip.getX() - labelWidth ("mix")) << "the caption is drawn just left of the chip";
    // At least 4 clear pixels between the caption's last ink column and the chip.
    EXPECT_GE (chip.getX() - (lastInk + 1), 4);
}

/** The first column, right of the toggles, where anything but the bar's background is drawn. */
int firstDrawnColumn (BottomBar& bar, int fromX)
{
    const auto image = bar.createComponentSnapshot (bar.getLocalBounds());
    // The scan covers rows from 2 downward, so the top two rows never count. It returns -1 if no
    // column from fromX onward differs.
    for (int x = fromX; x < image.getWidth(); ++x)
        for (int y = 2; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y) != juce::Colour (0xffa0b8d9))
                return x;
    return -1;
}

/** The last column left of `toX` where the credit line draws anything. */
int lastDrawnColumn (BottomBar& bar, int fromX, int toX)
{
    const auto image = bar.createComponentSnapshot (bar.getLocalBounds());
    // Scans leftward from toX - 1, so the first differing column found is the rightmost one at or
    // after fromX; -1 if none differs.
    for (int x = toX - 1; x >= fromX; --x)
        for (int y = 2; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y) != juce::Colour (0xffa0b8d9))
                return x;
    return -1;
}

TEST_F (BottomBarTest, TheCreditLineGivesWayToTheCentreComponent)
{
    // Right of the logo, whose width follows from its 1609 x 288 pixels at 15 pixels high.
    constexpr int textX = 54 + 83 + 8;
    const auto font = displayFont (10.5f);
    const auto widthOf = [&font] (const juce::String& text) { return (int) std::ceil (font.getStringWidthFloat (text)); };
    const auto credit = juce::String ("by Veskar");
    const auto version = "v" + juce::String (kelm::product::version);
    // The full line is the credit, a separator between double spaces, and the version.
    const auto fullLine = credit + "  " + juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")) + "  " + version;
    // The credit alone must be more than 4 pixels narrower than the full line, or the checks below
    // could not tell the cases apart.
    ASSERT_LT (widthOf (credit) + 4, widthOf (fullLine));

    struct Case
    {
        const char* what;
        // shownWidth is the width the drawn text is expected to reach from textX.
        int room; // from the text's start to 10 pixels before the centre component
        int shownWidth;
    };
    // With exactly enough room the whole line shows. One pixel less drops the version, leaving the
    // credit. Less than the credit's width leaves only the version.
    for (const auto& c : { Case { "the full line fits", widthOf (fullLine), widthOf (fullLine) },
                           Case { "the version goes first", widthOf (fullLine) - 1, widthOf (credit) },
                           Case { "then the credit", widthOf (credit) - 1, widthOf (version) } })
    {
        juce::Component centre;
        // The centre starts 10 pixels after the room. Its width of 640 - 2 * centreX keeps it
        // centred, so its left edge lands exactly at centreX.
        const auto centreX = textX + c.room + 10;
        bar.setCentre (&centre, 640 - 2 * centreX);
        ASSERT_EQ (centre.getX(), centreX);

        const auto end = lastDrawnColumn (bar, textX, centreX);
        EXPECT_LE (end, textX + c.shownWidth) << c.what;
        // The last drawn column may fall up to 3 pixels short of the measured width, but never
        // beyond it.
        EXPECT_GE (end, textX + c.shownWidth - 3) << c.what;
        // Detaches the centre before this iteration's local component goes out of scope.
        bar.setCentre (nullptr, 0);
    }
}

TEST_F (BottomBarTest, ADeltaSwitchComesRightOfBypassAndMovesTheLogo)
{
    // A processor with a delta parameter gives the bar a second round toggle.
    DeltaProcessor deltaProcessor;
    BottomBar deltaBar { deltaProcessor, theme };
    deltaBar.setBounds (0, 0, 640, 44);

    const auto toggles = childrenOf<RoundToggle> (deltaBar);
    ASSERT_EQ (toggles.size(), 2u);
    EXPECT_EQ (toggles[0]->getBounds(), juce::Rectangle<int> (14, 8, 28, 28));
    // The delta toggle follows bypass at 14 + 28 + 8 = 50.
    EXPECT_EQ (toggles[1]->getBounds(), juce::Rectangle<int> (50, 8, 28, 28));
    EXPECT_EQ (toggles[1]->getTitle(), "delta: nur den bearbeiteten Anteil hören");

    // Searched from where the toggle's shadow has faded out, 6 pixels beyond its disc.
    const auto logoWithoutDelta = firstDrawnColumn (bar, 48);
    const auto logoWithDelta = firstDrawnColumn (deltaBar, 84);
    ASSERT_GE (logoWithoutDelta, 54);
    // The logo moves by the toggle pitch, 50 - 14 = 36.
    EXPECT_EQ (logoWithDelta - logoWithoutDelta, 36);
}
} // namespace
