/*
 * Builds and lays out the bottom strip of an editor. Power and optional delta toggles sit on the
 * left, a caller-owned component is centred, and captioned value chips are packed in from the
 * right edge. resized() places everything, stores each chip's and caption's bounds in its
 * ChipEntry, and then renumbers keyboard focus by x position. paint() draws the background, logo,
 * credit line and captions from those stored bounds, so captions depend on a prior layout pass.
 * Adding a chip or setting the centre triggers a new layout at once.
 */
#include "BottomBar.h"

#include <algorithm>

#include "kelm_Typography.h"
#include "core/ParameterFactory.h"

#include <cmath>

namespace kelm::gui
{
namespace
{
constexpr int toggleSize = 28;
constexpr int chipWidth = 66;
constexpr int chipHeight = 22;
// Between a caption and its chip: clear of the chip's face and of the shadow around it.
constexpr int captionGap = 6;
constexpr float labelFontHeight = 12.0f;
constexpr float creditFontHeight = 10.5f;
constexpr float logoHeight = 15.0f;

// This exact text is also the key that englishTooltip matches against, so changing it here changes
// both.
juce::String deltaTooltip() { return juce::CharPointer_UTF8 ("delta: nur den bearbeiteten Anteil hören"); }

// Rounded up, so text measured at 40.2 px gets 41 and is never given a box that clips it.
int textWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}
} // namespace

juce::String BottomBar::bypassTooltip() { return "bypass: plugin klanglos durchschleifen"; }

// The delta toggle is created only when the parameter tree has a delta parameter; resized() and
// paint() check deltaToggle for null to make room for it.
BottomBar::BottomBar (kelm::core::ProcessorBase& processorToShow, const Theme& themeToUse)
    : processor (processorToShow), theme (themeToUse)
{
    auto& state = processor.getStateManager();
    bypassToggle = std::make_unique<RoundToggle> (state, core::ParameterFactory::bypassId, RoundToggle::Power,
                                                  theme, bypassTooltip());
    addAndMakeVisible (*bypassToggle);

    if (state.parameters.getParameter ("delta") != nullptr)
    {
        deltaToggle = std::make_unique<RoundToggle> (state, "delta", RoundToggle::Delta, theme,
                                                     deltaTooltip());
        addAndMakeVisible (*deltaToggle);
    }
}

BottomBar::~BottomBar() = default;

// Matches only on exact string equality with the two German tooltips.
juce::String BottomBar::englishTooltip (const juce::String& german)
{
    if (german == bypassTooltip())
        return "bypass: the plug-in passes the sound through untouched";
    if (german == deltaTooltip())
        return "delta: hear only what the plug-in adds";
    return {};
}

void BottomBar::addChip (const juce::String& label, const juce::String& parameterId, const juce::String& tooltip)
{
    auto& state = processor.getStateManager();
    // Unknown IDs are dropped silently, so a plug-in can register chips for parameters it may
    // lack.
    if (state.parameters.getParameter (parameterId) == nullptr)
        return;

    auto entry = std::make_unique<ChipEntry>();
    entry->label = label;
    entry->chip = std::make_unique<ValueChip> (state, parameterId, theme, tooltip);
    // The caption is drawn by the bar, so the chip itself carries it for screen readers.
    entry->chip->setTitle (label);
    addAndMakeVisible (*entry->chip);
    chips.push_back (std::move (entry));
    // Lays out again at once, so the new chip and its caption have bounds before the next paint.
    resized();
}

void BottomBar::setCentre (juce::Component* component, int preferredWidth)
{
    // A replaced component is only detached, never deleted, since the caller owns it; passing the
    // same one again keeps it attached.
    if (centre != nullptr && centre != component)
        removeChildComponent (centre);

    centre = component;
    centreWidth = preferredWidth;
    if (centre != nullptr)
        addAndMakeVisible (*centre);
    resized();
}

void BottomBar::resized()
{
    // Inset 14 px on each side and 8 px at top and bottom, clamped at zero. Example: a 600 x 44
    // bar gives an area at x 14, y 8, 572 x 28.
    juce::Rectangle<int> area (14, 8, juce::jmax (getWidth() - 28, 0), juce::jmax (getHeight() - 16, 0));

    const auto placeToggle = [&area] (RoundToggle& toggle)
    {
        const auto slot = area.removeFromLeft (toggleSize);
        // Centred vertically; in the example above, y comes to 8, the bypass toggle sits at x 14
        // and, after the 8 px gap, the delta toggle at x 50.
        toggle.setBounds ((slot.getWidth() - toggleSize) / 2 + slot.getX(),
                          (area.getHeight() - toggleSize) / 2 + area.getY(), toggleSize, toggleSize);
    };
    placeToggle (*bypassToggle);
    if (deltaToggle != nullptr)
    {
        area.removeFromLeft (8);
        placeToggle (*deltaToggle);
    }

    if (! chips.empty())
    {
        area.removeFromRight (18);
        const auto chipY = (area.getHeight() - chipHeight) / 2 + area.getY();
        const auto labelFont = displayFont (labelFontHeight);
        // Walking from the last chip leftwards puts the first-added chip furthest left, so each
        // new chip lands to the right of the earlier ones.
        for (auto entry = chips.rbegin(); entry != chips.rend(); ++entry)
        {
            auto& chip = **entry;
            const auto chipSlot = area.removeFromRight (chipWidth);
            // For a 28 px area at y 8, chipY is (28 - 22) / 2 + 8 = 11.
            chip.chipBounds = { (chipSlot.getWidth() - chipWidth) / 2 + chipSlot.getX(), chipY, chipWidth, chipHeight };
            chip.chip->setBounds (chip.chipBounds);

            // Example: the right edge is 568 after the 18 px margin, so the chip spans 502 to 568;
            // a 20 px caption takes a 28 px slot from 474, its box ends 6 px short of the chip at
            // 496, and then 10 px separate it from the next chip.
            const auto labelSlot = area.removeFromRight (textWidth (labelFont, chip.label) + 8);
            chip.labelBounds = { labelSlot.getX(), area.getY(), labelSlot.getWidth() - captionGap, area.getHeight() };
            area.removeFromRight (10);
        }
    }

    if (centre != nullptr)
    {
        // Centred on the whole bar, not the inset area. The automatic width for a 600 px bar is
        // min(150, 130) = 130, placed at x 235.
        const auto width = centreWidth > 0 ? centreWidth : juce::jmin (getWidth() / 4, 130);
        centre->setBounds ((getWidth() - width) / 2, (getHeight() - chipHeight) / 2, width, chipHeight);
    }

    // Tab goes from left to right, whatever heights the controls have.
    std::vector<juce::Component*> leftToRight;
    for (auto* child : getChildren())
        leftToRight.push_back (child);
    // A stable sort keeps the child order among components at the same x.
    std::stable_sort (leftToRight.begin(), leftToRight.end(),
                      [] (const juce::Component* a, const juce::Component* b) { return a->getX() < b->getX(); });
    int focusOrder = 0;
    for (auto* child : leftToRight)
        child->setExplicitFocusOrder (++focusOrder);
}

void BottomBar::paint (juce::Graphics& g)
{
    g.fillAll (theme.barBackground);
    g.setColour (theme.edge);
    g.fillRect (0, 0, getWidth(), 1);

    // The logo starts past the toggles: at 54 with one toggle, at 90 when the delta toggle is also
    // there.
    const auto logoX = deltaToggle != nullptr ? 90 : 54;
    auto textX = logoX;
    const auto aspect = logo.aspectRatio();
    // A zero aspect means there is no logo image; the text then starts at logoX and gets the name
    // prefix.
    if (aspect > 0.0f)
    {
        const auto logoWidth = aspect * logoHeight;
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        // Reduced to the physical pixel width, at least 1, so on a 2x display a 30 px logo uses a
        // 60 px image.
        const auto& image = logo.reducedTo (juce::jmax (juce::roundToInt (logoWidth * scale), 1));
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (0.75f);
        g.drawImage (image, { (float) logoX, (float) getHeight() / 2.0f - logoHeight / 2.0f, logoWidth, logoHeight },
                     juce::RectanglePlacement::centred);
        g.setOpacity (1.0f);
        // The text begins 8 px past the logo's right edge.
        textX = (int) logoWidth + 8 + logoX;
    }
    paintCredit (g, textX, aspect > 0.0f);

    g.setColour (theme.textSecondary);
    g.setFont (displayFont (labelFontHeight));
    for (const auto& entry : chips)
        g.drawText (entry->label, entry->labelBounds, juce::Justification::centredRight, true);
}

void BottomBar::paintCredit (juce::Graphics& g, int textX, bool logoDrawn)
{
    const auto font = displayFont (creditFontHeight);
    const juce::String credit ("by Veskar");
    const auto version = "v" + processor.getInfo().version;
    const auto fullLine = credit + "  " + juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")) + "  " + version;

    // Without a centre component, the credit stops 220 px short of the bar's right edge.
    const auto rightLimit = centre != nullptr ? centre->getX() : getWidth() - 220;
    const auto available = rightLimit - textX - 10;

    // The version goes first when room is short, then the credit gives way to the version.
    auto text = version;
    // Example: with 100 px available, a 140 px full line and a 50 px credit, only the credit is
    // shown; if even that is too wide, the version stands alone.
    if (textWidth (font, fullLine) <= available)
        text = fullLine;
    else if (textWidth (font, credit) <= available)
        text = credit;

    // Without the logo, the maker's name is spelled out before whichever text was chosen.
    if (! logoDrawn)
        text = "kelmsound - " + text;

    g.setColour (theme.textMuted);
    g.setFont (font);
    // Overlong text ends in an ellipsis; the box is at least 10 px wide even when available is
    // negative.
    g.drawText (text, textX, 0, juce::jmax (available + 6, 10), getHeight(), juce::Justification::centredLeft, true);
}
} // namespace kelm::gui
