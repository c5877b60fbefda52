#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelm::artwork
{
/** A crescent moon, lit on the lower left, its horns pointing to the upper right. */
juce::Path createCrescent();

/** The 1024 x 1024 emblem: the crescent in the accent colour on a transparent background. */
juce::Image drawMoonEmblem();

/** The 1609 x 288 wordmark: the crescent, then "KELM" in the heavy font and "AUDIO" in the
    lighter one, on a transparent background. */
juce::Image drawWordmark (const juce::Font& heavyFont, const juce::Font& lighterFont);
} // namespace kelm::artwork
