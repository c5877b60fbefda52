/*
 * Paints a section caption in the secondary text colour, centred in the component, with a
 * one-pixel rule in the edge colour on each side when there is room for it.
 */
#include "SectionLabel.h"

#include "kelm_Typography.h"

#include <cmath>

namespace kelm::gui
{
SectionLabel::SectionLabel (const juce::String& textToShow, const Theme& themeToUse)
    : text (textToShow),
      theme (themeToUse)
{
    setInterceptsMouseClicks (false, false);
    setTitle (text);
}

SectionLabel::~SectionLabel() = default;

void SectionLabel::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    // The font grows with the height but stops at 12.5: a 20-pixel label gets 12.5 and a 10-pixel
    // one gets 8.5.
    const auto font = displayFont (juce::jmin (height * 0.85f, 12.5f));

    // The caption with 8 pixels of air either side; rules only where that leaves room.
    const auto captionWidth = juce::jmin (std::ceil (font.getStringWidthFloat (text)) + 16.0f, width);

    g.setColour (theme.textSecondary);
    g.setFont (font);
    g.drawText (text, getLocalBounds().toFloat(), juce::Justification::centred, true);

    // Each rule stops 4 pixels short of the padded caption. For example, width 200 and caption 80
    // give rules of 56 pixels.
    const auto ruleLength = (width - captionWidth) * 0.5f - 4.0f;
    if (ruleLength > 2.0f)
    {
        g.setColour (theme.edge);
        g.fillRect (0.0f, height * 0.5f, ruleLength, 1.0f);
        g.fillRect (width - ruleLength, height * 0.5f, ruleLength, 1.0f);
    }
}
} // namespace kelm::gui
