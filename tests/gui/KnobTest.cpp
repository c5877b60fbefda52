/*
 * Tests the rotary knob widget at 96 by 140: the layout of caption, slider and value chip, the
 * body diameter for each size, and mouse gestures driving the parameter and its undo history. It
 * also covers arc colours for hover, drag and bipolar travel, a knob whose parameter is missing,
 * and caching of the rendered body. Pixel checks read component snapshots, with opaqueRun
 * measuring the body outward from its centre. ImageRecorder captures the images a paint call
 * draws, so a test can tell a reused body from a new rendering.
 */
#include "SyntheticMouse.h"
#include "WidgetFixture.h"
#include "gui/Knob.h"
#include "gui/kelm_Typography.h"

#include <cmath>
#include <vector>

namespace
{
using kelm::gui::Knob;
using kelm::test::setValue;
using kelm::test::SyntheticMouse;
using kelm::test::valueOf;

/** A software renderer that keeps every image drawn through it, so a test can tell which
    image a paint drew: juce::Image compares equal only to a handle on the same pixels. */
class ImageRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    // Records the image, then draws it normally, so the target's pixels are still correct.
    void drawImage (const juce::Image& image, const juce::AffineTransform& transform) override
    {
        drawn.push_back (image);
        juce::LowLevelGraphicsSoftwareRenderer::drawImage (image, transform);
    }

    // Kept in draw order. Comparing two entries tells whether they share the same pixel data.
    std::vector<juce::Image> drawn;
};

/** The images one call of the knob's paint draws, at a pixel scale. */
std::vector<juce::Image> imagesOfOnePaint (Knob& knob, float scale = 1.0f)
{
    // The target is sized in physical pixels, rounded: 96 by 140 at scale 2 gives 192 by 280.
    juce::Image target (juce::Image::ARGB, juce::roundToInt ((float) knob.getWidth() * scale),
                        juce::roundToInt ((float) knob.getHeight() * scale), true);
    ImageRecorder recorder (target);
    // The scale transform lets the knob paint in its logical coordinates, as it would on a
    // high-density screen.
    recorder.addTransform (juce::AffineTransform::scale (scale));
    juce::Graphics g (recorder);
    // Calls paint directly rather than painting children, so images drawn by the slider or chip
    // are not recorded.
    knob.paint (g);
    return recorder.drawn;
}

/** Opaque pixels in a line from (x, y) outwards in steps of (dx, dy), (x, y) not counted. */
int opaqueRun (const juce::Image& image, int x, int y, int dx, int dy)
{
    int count = 0;
    // Stops at the image edge or at the first pixel under half alpha. For a 78-pixel body, the run
    // left from column 48 is 39 pixels, putting the edge at 48 - 39 = 9.
    for (x += dx, y += dy; image.getBounds().contains (x, y) && image.getPixelAt (x, y).getAlpha() >= 128; x += dx, y += dy)
        ++count;
    return count;
}

class KnobTest : public kelm::test::WidgetFixture
{
protected:
    // The shared pointer keeps the typefaces acquired for the whole test.
    const std::shared_ptr<juce::SharedResourcePointer<kelm::gui::TypefaceCache>> typefaces = kelm::gui::acquireTypefaces();

    std::unique_ptr<Knob> knobFor (const juce::String& id, Knob::Size size = Knob::Large, bool bipolar = false,
                                   const juce::String& tooltip = {})
    {
        // Every knob is built with the caption "Caption" and sized to the 96 by 140 that the
        // centre constants assume.
        auto knob = std::make_unique<Knob> (state, id, "Caption", theme, bipolar, tooltip, size);
        knob->setBounds (0, 0, 96, 140);
        return knob;
    }

    static juce::Image snapshot (Knob& knob, float scale = 1.0f)
    {
        return knob.createComponentSnapshot (knob.getLocalBounds(), true, scale);
    }

    // The slider is child 0 and the chip child 1, as the first test checks.
    static juce::Component& sliderOf (Knob& knob) { return *knob.getChildComponent (0); }

    // The body's centre in a 96 x 140 knob: the middle of the knob area (0, 15, 96, 100).
    static constexpr int centreX = 48;
    // 15 rows of caption plus half the 100-row knob area gives 65.
    static constexpr int centreY = 65;

    // The drag tests scale fractions of the range by 95, starting from this default.
    const float feedbackDefault = 35.0f;
};

TEST_F (KnobTest, A96By140KnobHasCaptionKnobAreaAndChipInPlace)
{
    auto knob = knobFor ("feedback");
    ASSERT_EQ (knob->getNumChildComponents(), 2);
    EXPECT_EQ (sliderOf (*knob).getBounds(), juce::Rectangle<int> (0, 15, 96, 100)) << "the slider covers the knob area";
    EXPECT_EQ (knob->getChildComponent (1)->getBounds(), juce::Rectangle<int> (16, 120, 64, 20)) << "the chip";
    EXPECT_NE (dynamic_cast<kelm::gui::ValueChip*> (knob->getChildComponent (1)), nullptr);

    // The caption is drawn centred in the top 15 rows, above everything else.
    const auto image = snapshot (*knob);
    // Starting left at 96 and right at -1 means that with no caption ink, right stays below left
    // and the assert below fails.
    int left = 96, right = -1;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 96; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                left = juce::jmin (left, x), right = juce::jmax (right, x);
    ASSERT_GE (right, left) << "a caption is drawn";
    // The inclusive span from left to right has its centre at (left + right + 1) / 2, which must
    // be within a pixel of column 48.
    EXPECT_NEAR ((left + right + 1) / 2.0, 48.0, 1.0);

    // The 78-pixel body sits at (9, 26).
    EXPECT_EQ (centreX - opaqueRun (image, centreX, centreY, -1, 0), 9);
    // 65 - 39 = 26, so the body spans rows 26 to 104, inside the knob area's rows 15 to 115.
    EXPECT_EQ (centreY - opaqueRun (image, centreX, centreY, 0, -1), 26);
}

TEST_F (KnobTest, TheSizeCapsTheBodyDiameter)
{
    struct Case
    {
        Knob::Size size;
        int diameter;
    };
    // Size 7 is outside the enumeration and must fall back to the small diameter of 46.
    for (const auto& c : { Case { Knob::Large, 78 }, Case { Knob::Medium, 60 }, Case { Knob::Small, 46 },
                           Case { static_cast<Knob::Size> (7), 46 } })
    {
        auto knob = knobFor ("feedback", c.size);
        const auto image = snapshot (*knob);
        // The left run, the centre pixel and the right run together give the body's width; the
        // next check does the same vertically.
        EXPECT_EQ (opaqueRun (image, centreX, centreY, -1, 0) + 1 + opaqueRun (image, centreX, centreY, 1, 0), c.diameter)
            << "size " << c.size << ", across";
        EXPECT_EQ (opaqueRun (image, centreX, centreY, 0, -1) + 1 + opaqueRun (image, centreX, centreY, 0, 1), c.diameter)
            << "size " << c.size << ", down";
    }
}

TEST_F (KnobTest, ADragOpensOneUndoTransactionAndUndoRestoresTheValue)
{
    auto knob = knobFor ("feedback");
    const auto transactionsBefore = state.undoManager.getUndoDescriptions().size();

    // 170 pixels of rightward plus upward movement cover the range: 85 of them half of it.
    SyntheticMouse mouse (sliderOf (*knob));
    mouse.press ({ 48.0f, 50.0f });
    // The gesture moves 40 pixels right and 45 up, 85 in all. That is half the range, 47.5 over
    // 95, so feedback goes from 35 to 82.5.
    mouse.dragTo ({ 68.0f, 20.0f });
    mouse.dragTo ({ 88.0f, 5.0f });
    mouse.release ({ 88.0f, 5.0f });
    state.parameters.copyState(); // the tree takes the new value into its undo history
    const auto afterFirst = feedbackDefault + 0.5f * 95.0f;
    EXPECT_NEAR (valueOf (state.parameters, "feedback"), afterFirst, 0.051f);
    // Press to release is one undo transaction.
    EXPECT_EQ (state.undoManager.getUndoDescriptions().size(), transactionsBefore + 1);

    // 17 pixels up is 17 / 170 = 0.1 of the range, adding 9.5.
    mouse.drag ({ 48.0f, 50.0f }, { 48.0f, 33.0f });
    state.parameters.copyState();
    EXPECT_NEAR (valueOf (state.parameters, "feedback"), afterFirst + 0.1f * 95.0f, 0.051f);
    EXPECT_EQ (state.undoManager.getUndoDescriptions().size(), transactionsBefore + 2) << "one per drag";

    // Each undo takes back one whole drag: first to 82.5, then back to the default.
    ASSERT_TRUE (state.undoManager.undo());
    EXPECT_NEAR (valueOf (state.parameters, "feedback"), afterFirst, 0.051f);
    ASSERT_TRUE (state.undoManager.undo());
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "feedback"), feedbackDefault);
    EXPECT_FLOAT_EQ ((float) dynamic_cast<juce::Slider&> (sliderOf (*knob)).getValue(), feedbackDefault)
        << "the slider follows the undo";
}

TEST_F (KnobTest, ShiftDragsInVelocityMode)
{
    auto knob = knobFor ("feedback");
    SyntheticMouse mouse (sliderOf (*knob));
    // 85 pixels up, which would move half the range without shift. With shift in velocity mode it
    // moves less than 5 %.
    mouse.drag ({ 48.0f, 50.0f }, { 48.0f, -35.0f }, juce::ModifierKeys::shiftModifier);

    const auto change = valueOf (state.parameters, "feedback") - feedbackDefault;
    EXPECT_GT (change, 0.0f);
    EXPECT_LT (change, 0.05f * 95.0f) << "a plain drag of 85 pixels moves half the range";
}

TEST_F (KnobTest, DoubleClickAndAltClickReturnToTheDefault)
{
    auto knob = knobFor ("feedback");

    setValue (state.parameters, "feedback", 80.0f);
    // A temporary mouse is enough, since each gesture completes within the call.
    SyntheticMouse (sliderOf (*knob)).doubleClick ({ 48.0f, 50.0f });
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "feedback"), feedbackDefault);

    setValue (state.parameters, "feedback", 80.0f);
    SyntheticMouse (sliderOf (*knob)).click ({ 48.0f, 50.0f }, juce::ModifierKeys::altModifier);
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "feedback"), feedbackDefault);
}

TEST_F (KnobTest, HoverAndDragLightTheValueArc)
{
    // Feedback's default is 37 % of the travel: the value arc passes 9 o'clock, 44 pixels
    // left of the centre.
    auto knob = knobFor ("feedback");
    // Column 4 sits on the value arc, because feedback's default lies past 9 o'clock on the
    // travel.
    const auto arcAtNine = [&] { return snapshot (*knob).getPixelAt (centreX - 44, centreY); };
    EXPECT_EQ (arcAtNine(), theme.arcIdle);

    SyntheticMouse mouse (*knob);
    // Hovering over the knob itself, not its slider, lights the arc.
    mouse.enter ({ 48.0f, 60.0f });
    EXPECT_EQ (arcAtNine(), theme.accent);
    mouse.exit ({ 48.0f, 200.0f });
    EXPECT_EQ (arcAtNine(), theme.arcIdle);

    SyntheticMouse sliderMouse (sliderOf (*knob));
    // Holding the slider pressed keeps the arc lit even after the mouse leaves the knob.
    sliderMouse.press ({ 48.0f, 50.0f });
    mouse.enter ({ 48.0f, 60.0f });
    mouse.exit ({ 48.0f, 200.0f });
    EXPECT_EQ (arcAtNine(), theme.accent) << "a drag stays lit when the mouse leaves";
    sliderMouse.release ({ 48.0f, 50.0f });
    // Release returns the arc to idle, since the mouse is already outside.
    EXPECT_EQ (arcAtNine(), theme.arcIdle);
}

TEST_F (KnobTest, ABipolarArcStartsAtTwelveOClock)
{
    setValue (state.parameters, "mix", 25.0f);
    // Reads the pixel on the 44-pixel radius at an angle measured clockwise from 12 o'clock. The
    // 0.5 shift picks the pixel containing the point rather than the one after it.
    const auto at = [] (const juce::Image& image, float degrees) {
        const auto angle = juce::degreesToRadians (degrees);
        return image.getPixelAt (juce::roundToInt ((float) centreX + 44.0f * std::sin (angle) - 0.5f),
                                 juce::roundToInt ((float) centreY - 44.0f * std::cos (angle) - 0.5f));
    };

    // A quarter of the range is at 292.5 degrees of the travel from 225 to 495.
    auto unipolar = knobFor ("mix");
    const auto plain = snapshot (*unipolar);
    // Unipolar: 270 degrees lies within the arc from 225 to the value at 292.5, while 315 lies
    // past the value.
    EXPECT_EQ (at (plain, 270.0f), theme.arcIdle);
    EXPECT_EQ (at (plain, 315.0f), theme.arcTrack);

    auto bipolar = knobFor ("mix", Knob::Large, true);
    const auto centred = snapshot (*bipolar);
    // Bipolar: the arc runs from the value at 292.5 up to 12 o'clock at 360. 315 is inside it; 270
    // and 45 are outside.
    EXPECT_EQ (at (centred, 270.0f), theme.arcTrack);
    EXPECT_EQ (at (centred, 315.0f), theme.arcIdle) << "from the value up to 12 o'clock";
    EXPECT_EQ (at (centred, 45.0f), theme.arcTrack);
}

TEST_F (KnobTest, AMissingParameterGivesADisabledKnobWithoutChipOrTooltip)
{
    // "delta" is not one of the processor's parameters.
    auto knob = knobFor ("delta", Knob::Large, false, "Gibt es nicht");
    EXPECT_FALSE (knob->isEnabled());
    EXPECT_EQ (knob->getNumChildComponents(), 0) << "no slider and no chip";
    EXPECT_FALSE (knob->getProperties().contains ("kelmTooltip"));

    const auto image = snapshot (*knob);
    // The body is still drawn: 39 opaque pixels above the centre, the radius of the 78-pixel large
    // body.
    EXPECT_EQ (opaqueRun (image, centreX, centreY, 0, -1), 39) << "the body is drawn";
    // Column 4, where the value arc would be, stays mostly transparent.
    EXPECT_LT (image.getPixelAt (centreX - 44, centreY).getAlpha(), 128) << "no arcs";

    // A non-ASCII tooltip built from UTF-8 bytes, to check it reaches each component unchanged.
    const auto tooltip = juce::String (juce::CharPointer_UTF8 ("R\xc3\xbc" "ckkopplung"));
    auto bound = knobFor ("feedback", Knob::Large, false, tooltip);
    // The tooltip is stored as the same property on the knob, its slider and its chip.
    EXPECT_EQ (bound->getProperties()["kelmTooltip"].toString(), tooltip);
    EXPECT_EQ (sliderOf (*bound).getProperties()["kelmTooltip"].toString(), tooltip);
    EXPECT_EQ (bound->getChildComponent (1)->getProperties()["kelmTooltip"].toString(), tooltip) << "the chip's";
}

TEST_F (KnobTest, ARepaintDrawsTheCachedBodyAndRendersItAgainOnlyForANewSizeOrScale)
{
    auto knob = knobFor ("feedback");

    const auto first = imagesOfOnePaint (*knob);
    ASSERT_EQ (first.size(), 1u) << "a paint draws the body as one image";
    // The body image covers the whole 96 by 100 knob area.
    EXPECT_EQ (first[0].getBounds(), juce::Rectangle<int> (96, 100)) << "the knob area";

    const auto again = imagesOfOnePaint (*knob);
    ASSERT_EQ (again.size(), 1u);
    // A second paint reuses the cached image handle.
    EXPECT_EQ (again[0], first[0]) << "the same image, not a new rendering";

    setValue (state.parameters, "feedback", 70.0f);
    SyntheticMouse (*knob).enter ({ 48.0f, 60.0f });
    const auto afterChange = imagesOfOnePaint (*knob);
    ASSERT_EQ (afterChange.size(), 1u);
    // Changing the value and hovering leave the cached body in place; only the arcs and dot are
    // drawn again.
    EXPECT_EQ (afterChange[0], first[0]) << "value and hover only repaint arcs and dot";

    // The caption and chip keep their 40 rows, so the knob area becomes 96 by 80 and the body is
    // rendered again at that size.
    knob->setSize (96, 120);
    const auto resized = imagesOfOnePaint (*knob);
    ASSERT_EQ (resized.size(), 1u);
    EXPECT_NE (resized[0], first[0]);
    EXPECT_EQ (resized[0].getBounds(), juce::Rectangle<int> (96, 80));
    EXPECT_EQ (imagesOfOnePaint (*knob)[0], resized[0]);

    // Scale 2 calls for 192 by 160 physical pixels, so the body is rendered again, and a repeat at
    // that scale reuses it.
    const auto sharp = imagesOfOnePaint (*knob, 2.0f);
    ASSERT_EQ (sharp.size(), 1u);
    EXPECT_NE (sharp[0], resized[0]);
    EXPECT_EQ (sharp[0].getBounds(), juce::Rectangle<int> (2 * 96, 2 * 80)) << "physical pixels";
    EXPECT_EQ (imagesOfOnePaint (*knob, 2.0f)[0], sharp[0]);
}

TEST_F (KnobTest, AKnobTooSmallForABodyStillDrawsCaptionAndArcs)
{
    auto knob = knobFor ("feedback");
    // With no body to cache, paint draws no image at all.
    knob->setSize (96, 50); // knob area 96 x 10: a body of 10 - 14 pixels
    EXPECT_TRUE (imagesOfOnePaint (*knob).empty());

    const auto image = snapshot (*knob);
    const auto drawnIn = [&image] (int fromRow, int toRow) {
        int drawn = 0;
        for (int y = fromRow; y < toRow; ++y)
            for (int x = 0; x < 96; ++x)
                drawn += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return drawn;
    };
    EXPECT_GT (drawnIn (0, 15), 0) << "the caption";
    // Rows 15 to 25 hold the middle of the 10-row knob area, where the arcs are drawn.
    EXPECT_GT (drawnIn (15, 25), 0) << "the arcs, around the middle of the knob area";
}

TEST_F (KnobTest, AtScaleTwoTheBodyIsRenderedAtThePhysicalPixelsNotUpscaled)
{
    // The disabled knob draws caption and body only, so the shadow under it can be measured. The
    // shadow is drawn behind the knob, so it is measured in a parent with room for it.
    auto knob = knobFor ("delta");
    // The parent is larger than the knob, so the shadow drawn outside the knob's bounds is
    // captured.
    juce::Component parent;
    parent.setBounds (0, 0, 136, 160);
    knob->setTopLeftPosition (20, 0);
    parent.addAndMakeVisible (*knob);
    // The body's centre column within the parent.
    const auto x = 20 + centreX;
    const auto normal = parent.createComponentSnapshot (parent.getLocalBounds(), true, 1.0f);
    const auto sharp = parent.createComponentSnapshot (parent.getLocalBounds(), true, 2.0f);

    // Crisp: the top edge of the body turns from the faint shadow above it to opaque within one
    // physical pixel; a 1x rendering scaled up would blur it over two.
    const auto alpha = [] (const juce::Image& image, int px, int py) { return image.getPixelAt (px, py).getFloatAlpha(); };
    int edgeRows = 0;
    // Physical rows 40 to 64 are logical rows 20 to 32, around the body's top edge at 26.
    for (int y = 2 * 20; y < 2 * 32; ++y)
        edgeRows += (alpha (sharp, 2 * x, y) > 0.15f && alpha (sharp, 2 * x, y) < 0.98f) ? 1 : 0;
    // At most one physical row may be partly opaque at the edge.
    EXPECT_LE (edgeRows, 1);

    // The blur is twice as wide in physical pixels: the shadow below the body reaches twice as far.
    const auto reach = [&] (const juce::Image& image, int scale) {
        // Starts at the body's bottom edge, row 65 + 39, and counts rows with shadow alpha above
        // 0.02.
        int y = scale * (centreY + 39);
        while (y < image.getHeight() && alpha (image, scale * x, y) > 0.02f)
            ++y;
        return y - scale * (centreY + 39);
    };
    // Allows two physical pixels for rounding.
    EXPECT_NEAR (reach (sharp, 2), 2 * reach (normal, 1), 2);
    // At scale 1 the shadow extends more than 10 pixels below the body, so the doubling above is
    // measured over a real distance.
    EXPECT_GT (reach (normal, 1), 10);
}
} // namespace
