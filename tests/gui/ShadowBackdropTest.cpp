/*
 * Tests ShadowBackdrop, the shadow that small controls get painted behind them by a component
 * placed in an ancestor. One test renders a parent holding one control and reads alpha outward
 * from the control's edges. Others move, hide and remove a control to see its backdrop follow. The
 * last nests containers to see which ancestor receives the backdrop. Backdrops are counted with
 * childrenOf.
 */
#include "ComponentSearch.h"
#include "WidgetFixture.h"
#include "gui/Knob.h"
#include "gui/PopupSelector.h"
#include "gui/RoundToggle.h"
#include "gui/ShadowBackdrop.h"
#include "gui/ValueChip.h"
#include "gui/kelm_Typography.h"

#include <functional>
#include <vector>

namespace
{
using namespace kelm::gui;
using namespace kelm::test;

class ShadowBackdropTest : public WidgetFixture
{
protected:
    // Held for each test's lifetime, so the typeface cache stays alive while the controls draw
    // text.
    const std::shared_ptr<juce::SharedResourcePointer<TypefaceCache>> typefaces = acquireTypefaces();
};

// Each control sits in a parent with room around it, on nothing: every pixel with alpha outside
// the control is its shadow. From the control's edge outwards the shadow must go on past the
// bounds and fade to nothing, at 100 % and at 200 %, where a cut would show most.
TEST_F (ShadowBackdropTest, ShadowsOfSmallControlsFadeOutBeyondTheirBounds)
{
    struct Probe
    {
        const char* where;
        juce::Point<int> from; // the first point outside the control, in its coordinates
        juce::Point<int> step;
    };
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<juce::Component>()> make;
        juce::Rectangle<int> bounds;
        std::vector<Probe> probes;
    };
    // Each probe starts at the first pixel outside the control and steps outward. For example, the
    // chip's "below" probe starts at 32, 20, the middle of its 64 x 20 bounds just under the
    // bottom edge.
    const std::vector<Case> cases {
        { "value chip", [&] { return std::make_unique<ValueChip> (state, "mix", theme, ""); }, { 64, 20 },
          { { "below", { 32, 20 }, { 0, 1 } }, { "left", { -1, 10 }, { -1, 0 } }, { "right", { 64, 10 }, { 1, 0 } } } },
        { "round toggle", [&] { return std::make_unique<RoundToggle> (state, "bypass", RoundToggle::Power, theme, ""); }, { 28, 28 },
          { { "below", { 14, 28 }, { 0, 1 } }, { "left", { -1, 14 }, { -1, 0 } } } },
        { "popup selector", [&] { return std::make_unique<PopupSelector> (state, "sync", theme, ""); }, { 96, 24 },
          { { "below", { 48, 24 }, { 0, 1 } }, { "right", { 96, 12 }, { 1, 0 } } } },
        { "knob", [&] { return std::make_unique<Knob> (state, "time", "time", theme, false, "", Knob::Large); }, { 96, 140 },
          { { "left of its body", { -1, 65 }, { -1, 0 } }, { "right of its body", { 96, 65 }, { 1, 0 } },
            { "below its chip", { 48, 140 }, { 0, 1 } } } },
    };

    // Leaves 40 px of empty room on every side. A shadow still visible 40 px out fails the check
    // that it ends within that room.
    constexpr int margin = 40;
    for (const auto& c : cases)
        for (const auto scale : { 1, 2 })
        {
            juce::Component parent;
            // Expanded and then moved to 0, 0, so a 64 x 20 chip gives a 144 x 100 parent with the
            // chip at 40, 40.
            parent.setBounds (juce::Rectangle<int> (c.bounds.getWidth(), c.bounds.getHeight()).expanded (margin).withPosition (0, 0));
            auto control = c.make();
            control->setBounds (c.bounds.withPosition (margin, margin));
            parent.addAndMakeVisible (*control);
            // At scale 2 each logical pixel covers 2 x 2 image pixels, so the probe points are
            // scaled as well.
            const auto image = parent.createComponentSnapshot (parent.getLocalBounds(), true, (float) scale);

            for (const auto& probe : c.probes)
            {
                const auto what = juce::String (c.what) + " " + probe.where + " at " + juce::String (scale * 100) + " %";
                auto at = (probe.from + juce::Point<int> (margin, margin)) * scale;
                if (probe.step.x < 0 || probe.step.y < 0)
                    at += probe.step * (scale - 1); // the outermost physical pixel of the first logical one

                std::vector<int> alphas;
                // Walks outward until the first zero alpha or the image edge, so alphas ends in 0
                // only if the shadow faded within the margin.
                for (; image.getBounds().contains (at) && (alphas.empty() || alphas.back() > 0); at += probe.step)
                    alphas.push_back (image.getPixelAt (at.x, at.y).getAlpha());

                ASSERT_FALSE (alphas.empty()) << what;
                EXPECT_GT (alphas.front(), 0) << what << ": the shadow goes on past the control's bounds";
                EXPECT_EQ (alphas.back(), 0) << what << ": and ends within the room around it";
                // Each pixel may be at most 1 brighter than the one inside it, which allows for
                // rounding. For example, 40, 30, 12, 3, 0 passes, while 40, 40, 0 fails the next
                // check because the last nonzero alpha, 40, is above 3.
                for (size_t i = 1; i < alphas.size(); ++i)
                    EXPECT_LE (alphas[i], alphas[i - 1] + 1) << what << ": fading outwards, " << i << " pixels out";
                if (alphas.size() >= 2)
                {
                    EXPECT_LE (alphas[alphas.size() - 2], 3) << what << ": fading to nothing, not cut off";
                }
            }
        }
}

TEST_F (ShadowBackdropTest, TheShadowFollowsItsControlsPlaceAndVisibility)
{
    juce::Component parent;
    parent.setBounds (0, 0, 200, 100);
    ValueChip chip (state, "mix", theme, "");
    chip.setBounds (20, 20, 64, 20);
    parent.addAndMakeVisible (chip);
    // y 42 is 2 px below the chip's bottom edge at 40. x 52 is the chip's centre at its first
    // place, and 142 is its centre after the move to 110.
    const auto shadowBelow = [&parent] (int x) { return parent.createComponentSnapshot (parent.getLocalBounds()).getPixelAt (x, 42).getAlpha(); };
    ASSERT_GT (shadowBelow (52), 0);

    chip.setTopLeftPosition (110, 20);
    EXPECT_EQ (shadowBelow (52), 0) << "gone from the old place";
    EXPECT_GT (shadowBelow (142), 0) << "under the chip's new place";

    chip.setVisible (false);
    EXPECT_EQ (shadowBelow (142), 0) << "hidden with the chip";
    chip.setVisible (true);
    EXPECT_GT (shadowBelow (142), 0);

    parent.removeChildComponent (&chip);
    // Removing the chip takes its backdrop out of the parent too.
    EXPECT_TRUE (childrenOf<ShadowBackdrop> (parent).empty()) << "leaves with the chip";
}

// A shadow cut off is worse than none: it goes to the nearest ancestor with room for it, and
// only the editor's root takes it without, as the window's edge ends it anyway.
TEST_F (ShadowBackdropTest, AShadowLivesWhereItHasRoomOrOnTheEditorsRoot)
{
    juce::Component outer, tight;
    outer.setBounds (0, 0, 200, 100);
    // tight is exactly the chip's size, so the chip fills it and leaves no room for a shadow
    // there.
    tight.setBounds (20, 20, 64, 20);
    ValueChip chip (state, "mix", theme, "");
    chip.setBounds (tight.getLocalBounds());
    tight.addAndMakeVisible (chip);

    EXPECT_TRUE (childrenOf<ShadowBackdrop> (tight).empty()) << "no room, and nowhere else to go";

    // Putting tight into outer gives the shadow room in the grandparent, so the backdrop appears
    // there.
    outer.addAndMakeVisible (tight);
    EXPECT_TRUE (childrenOf<ShadowBackdrop> (tight).empty());
    ASSERT_EQ (childrenOf<ShadowBackdrop> (outer).size(), 1u) << "room in the grandparent";
    // The backdrop sits one index below tight in outer's child order, so it is painted just before
    // tight and shows behind it.
    EXPECT_EQ (outer.getIndexOfChildComponent (childrenOf<ShadowBackdrop> (outer)[0]) + 1, outer.getIndexOfChildComponent (&tight))
        << "right behind the parent that holds the chip";

    outer.removeChildComponent (&tight);
    EXPECT_TRUE (childrenOf<ShadowBackdrop> (outer).empty());
    // The chip is taken out and added again after tight is marked as root. The test then sees that
    // the backdrop goes on the root even without room.
    tight.getProperties().set ("kelmRoot", true);
    tight.removeChildComponent (&chip);
    tight.addAndMakeVisible (chip);
    EXPECT_EQ (childrenOf<ShadowBackdrop> (tight).size(), 1u) << "the root takes it without room";
}
} // namespace
