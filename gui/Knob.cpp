/*
 * Builds the rotary control for one parameter. The constructor binds an undrawn slider to the
 * parameter with undo and creates the value chip below it. resized() splits the knob into a
 * caption row, a knob area and a chip row, then resets the cached scale. paint() draws the caption
 * and re-renders the shaded body into an image only when that scale changes, then draws the image,
 * the arcs and the pointer dot over it. When the parameter ID is unknown, the knob is disabled and
 * shows only its caption and body.
 */
#include "Knob.h"

#include "Painting.h"
#include "kelm_Typography.h"

#include <cmath>

namespace kelm::gui
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// Angles run clockwise from twelve o'clock, as JUCE rotary sliders measure them. That gives a
// travel of 1.5 pi (270 degrees), with 2 pi, the twelve o'clock position, exactly halfway.
constexpr float travelStart = 1.25f * pi; // lower left
constexpr float travelEnd = 2.75f * pi;   // lower right
constexpr float twelveOClock = 2.0f * pi;

// Any size value other than Large or Medium gets the Small cap.
float diameterCap (Knob::Size size)
{
    switch (size)
    {
        case Knob::Large: return 78.0f;
        case Knob::Medium: return 60.0f;
        case Knob::Small:
        default: return 46.0f;
    }
}

} // namespace

Knob::SilentSlider::SilentSlider()
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
}

void Knob::SilentSlider::paint (juce::Graphics&) {}

Knob::Knob (kelm::core::StateManager& stateToUse, const juce::String& paramId, const juce::String& labelText,
            const Theme& themeToUse, bool isBipolar, const juce::String& tooltip, Size sizeToUse)
    : theme (themeToUse),
      label (labelText),
      bipolar (isBipolar),
      size (sizeToUse),
      backdrop ({ theme.knobShadowSoft, theme.knobShadowTight }, [this]
                {
                    // The shadow shape is rebuilt from the current body circle on each call, and
                    // it is an empty path while the knob is too small to have a body.
                    juce::Path body;
                    if (hasBody())
                        body.addEllipse (bodyCircle());
                    return body;
                }),
      innerShadow (juce::Colours::white.withAlpha (0.25f), 3, { 0, 1 }, 0),
      state (&stateToUse)
{
    backdrop.follow (*this);

    // Screen readers name the knob, and the slider that takes the keys, by the caption.
    setTitle (labelText);
    slider.setTitle (labelText);

    auto* treeParameter = state->parameters.getParameter (paramId);
    // With no such parameter, `parameter` stays null and there is no attachment, no chip and no
    // slider child, so paint skips the arcs and the dot and resized skips the chip.
    if (treeParameter == nullptr)
    {
        setEnabled (false);
        return;
    }

    parameter = &state->getParameter (paramId);
    // Passing the undo manager records each parameter change the slider makes as an undoable
    // action.
    attachment = std::make_unique<juce::SliderParameterAttachment> (*treeParameter, slider, &state->undoManager);
    // The final true makes the rotary drag stop at both ends instead of wrapping around.
    slider.setRotaryParameters (travelStart, travelEnd, true);
    // Reached with Tab and turned with the arrow keys; a click leaves the keyboard to the host.
    slider.setWantsKeyboardFocus (true);
    slider.setMouseClickGrabsKeyboardFocus (false);

    // getDefaultValue is normalised, but the double-click value is in the slider's units, so it is
    // clamped to 0..1, converted and snapped to the range. For a linear range of -12..12, a
    // default of 0.5 gives 0.
    const auto defaultValue = parameter->getNormalisableRange().snapToLegalValue (
        parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue())));
    slider.setDoubleClickReturnValue (true, defaultValue);

    // A plain drag is absolute (170 px of rightward plus upward movement cover the range);
    // Shift switches to JUCE's velocity mode for fine adjustment.
    slider.setVelocityBasedMode (false);
    // Arguments: sensitivity 0.12, threshold 1 pixel, no offset, and Shift swaps into velocity
    // mode.
    slider.setVelocityModeParameters (0.12, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
    slider.setMouseDragSensitivity (170);

    // The knob, not the slider, draws the value, so every change has to repaint the knob.
    slider.onValueChange = [this] { repaint(); };
    slider.onDragStart = [this] {
        // Starting a transaction here makes each drag a separate undo step instead of merging into
        // the previous change.
        state->undoManager.beginNewTransaction();
        dragging = true;
        repaint();
    };
    slider.onDragEnd = [this] {
        dragging = false;
        repaint();
    };
    // The slider covers the body and takes the mouse, so the knob listens to it to get hover
    // events. The destructor removes this listener.
    slider.addMouseListener (this, false);

    chip = std::make_unique<ValueChip> (*state, paramId, theme, tooltip);
    chip->setTitle (labelText);
    // The knob is reached through its slider, which the arrow keys turn; its chip is not a
    // second stop for Tab.
    chip->setWantsKeyboardFocus (false);

    if (tooltip.isNotEmpty())
    {
        getProperties().set ("kelmTooltip", tooltip);
        slider.getProperties().set ("kelmTooltip", tooltip);
    }

    addAndMakeVisible (slider);
    addAndMakeVisible (*chip);
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::transparentBlack);
}

Knob::~Knob()
{
    slider.removeMouseListener (this);
}

void Knob::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void Knob::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    // In the standard 96 x 140 cell, the caption is 15 high and rest is 125. aboveChip is 105 and
    // the gap is 5, so knobArea is 96 x 100 at y 15 and the chip sits 64 wide at (16, 120).
    const auto caption = juce::jmin (height, 15);
    labelBounds = { 0, 0, width, caption };

    const auto rest = height - caption;
    const auto chipSpace = juce::jmin (rest, 20);
    const auto aboveChip = rest - chipSpace;
    const auto gap = juce::jmin (aboveChip, 5);
    knobArea = { 0, caption, width, aboveChip - gap };
    slider.setBounds (knobArea);

    if (chip != nullptr)
    {
        const auto chipWidth = juce::jmin (width, 64);
        // When rest is under 20, the chip keeps its 20-pixel height and moves up by half the
        // shortfall. For example, rest 10 gives chipY = 15 + 0 - 5 = 10.
        const auto chipY = caption + aboveChip + (rest < 20 ? (rest - 20) / 2 : 0);
        chip->setBounds ((width - chipWidth) / 2, chipY, chipWidth, 20);
    }

    // A zero scale never matches the display scale, so the next paint re-renders the body at the
    // new size.
    imageScale = 0.0f;
}

juce::Rectangle<float> Knob::bodyCircle() const
{
    // The diameter is the smaller knob side minus 14, capped by size, and centred in knobArea. For
    // 96 x 100 and Large, min(82, 78) = 78 at (9, 26). A small area can make d negative; hasBody
    // rejects anything under 8.
    const auto d = juce::jmin ((float) juce::jmin (knobArea.getWidth(), knobArea.getHeight()) - 14.0f,
                               diameterCap (size));
    return { (float) knobArea.getX() + ((float) knobArea.getWidth() - d) / 2.0f,
             (float) knobArea.getY() + ((float) knobArea.getHeight() - d) / 2.0f,
             d,
             d };
}

bool Knob::hasBody() const
{
    return bodyCircle().getWidth() >= 8.0f && ! knobArea.isEmpty();
}

void Knob::renderBody (float scale)
{
    if (! hasBody())
    {
        bodyImage = {};
        return;
    }

    // The body keeps at least 7 pixels from the knob area's sides, so the area holds it whole.
    bodyImage = juce::Image (juce::Image::ARGB,
                             juce::jmax (1, juce::roundToInt ((float) knobArea.getWidth() * scale)),
                             juce::jmax (1, juce::roundToInt ((float) knobArea.getHeight() * scale)),
                             true,
                             juce::NativeImageType());

    juce::Graphics g (bodyImage);
    g.addTransform (juce::AffineTransform::scale (scale));

    const auto circle = bodyCircle();
    const auto d = circle.getWidth();
    const auto rx = circle.getX() - (float) knobArea.getX();
    const auto ry = circle.getY() - (float) knobArea.getY();

    juce::Path body;
    body.addEllipse (rx, ry, d, d);

    g.setGradientFill (juce::ColourGradient (theme.knobBodyTop, rx + d / 2.0f, ry,
                                             theme.knobBodyBottom, rx + d / 2.0f, ry + d, false));
    g.fillPath (body);

    // A 1.5-pixel stroke centred 0.75 inside the edge keeps the rim within the body circle.
    const auto rimSize = juce::jmax (d - 1.5f, 0.0f);
    g.setColour (theme.knobRim);
    g.drawEllipse (rx + 0.75f, ry + 0.75f, rimSize, rimSize, 1.5f);

    // Adds a faint white inner highlight, shifted one pixel down, inside the body's edge.
    innerShadow.render (g, body);

    const auto ringSize = juce::jmax (d - 4.0f, 0.0f);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawEllipse (rx + 2.0f, ry + 2.0f, ringSize, ringSize, 1.0f);
}

void Knob::paint (juce::Graphics& g)
{
    g.setColour (theme.textSecondary);
    g.setFont (displayFont (13.0f));
    g.drawText (label, labelBounds, juce::Justification::centred, true);

    // The body is rendered again only for a new size or a new pixel scale.
    const auto scale = juce::jlimit (0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // The 0.01 tolerance keeps floating-point jitter in the reported scale from re-rendering the
    // body on every paint.
    if (std::abs (scale - imageScale) > 0.01f)
    {
        imageScale = scale;
        renderBody (scale);
    }

    if (bodyImage.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The transform shrinks the image by 1 / imageScale and moves it to knobArea, so each
        // image pixel lands on one physical pixel.
        g.drawImageTransformed (bodyImage,
                                juce::AffineTransform (1.0f / imageScale, 0.0f, (float) knobArea.getX(),
                                                       0.0f, 1.0f / imageScale, (float) knobArea.getY()));
    }

    if (parameter == nullptr)
        return;

    const auto circle = bodyCircle();
    const auto d = circle.getWidth();
    const auto cx = circle.getCentreX();
    const auto cy = circle.getCentreY();
    const auto arcRadius = d / 2.0f + 5.0f;
    // Taking the slider's proportion, not its raw value, keeps the arc in step with any skew of
    // the range.
    const auto position = (float) slider.valueToProportionOfLength (slider.getValue());
    // Example: position 0.5 gives 1.25 pi + 0.5 x 1.5 pi = 2 pi, straight up.
    const auto angle = travelStart + position * (travelEnd - travelStart);

    g.setColour (theme.arcTrack);
    strokeArc (g, cx, cy, arcRadius, travelStart, travelEnd, theme.arcWidth);

    // Bipolar knobs light the arc from twelve o'clock, and min/max keep from below to. At position
    // 0.25 the arc runs from 1.625 pi to 2 pi.
    const auto arcOrigin = bipolar ? twelveOClock : travelStart;
    const auto from = juce::jmin (angle, arcOrigin);
    const auto to = juce::jmax (angle, arcOrigin);
    const auto lit = hovered || dragging;
    // While the knob is hovered or dragged, a soft stroke 2.4 times as wide goes under the accent
    // arc as a glow.
    if (lit)
    {
        g.setColour (theme.accentSoft);
        strokeArc (g, cx, cy, arcRadius, from, to, theme.arcWidth * 2.4f);
    }
    g.setColour (lit ? theme.accent : theme.arcIdle);
    strokeArc (g, cx, cy, arcRadius, from, to, theme.arcWidth);

    // sin and cos give x and y for angles measured clockwise from up. For d = 78, the dot's centre
    // is 31.2 px out and the dot is about 6.6 px wide.
    const auto dotDistance = d / 2.0f - juce::jmax (d * 0.1f, 5.0f);
    const auto dotSize = juce::jmax (d * 0.085f, 4.5f);
    g.setColour (theme.pointerDot);
    g.fillEllipse (juce::Rectangle<float> (dotSize, dotSize)
                       .withCentre ({ cx + std::sin (angle) * dotDistance, cy - std::cos (angle) * dotDistance }));
}
} // namespace kelm::gui
