#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Lies over a whole window without taking the mouse: whatever repaints beneath it makes the
    window paint the probe too, with the repainted area as its clip. So it records every paint
    of the window and the area each one covered. */
class PaintProbe : public juce::Component
{
public:
    PaintProbe();

    /** Covers the window from now on. */
    void attachTo (juce::Component& window);

    void paint (juce::Graphics& g) override;

    /** The smallest component of the window that holds the whole area, named so that a reader
        of the figures recognises it. */
    juce::String whatFills (juce::Rectangle<int> area) const;

    std::vector<juce::Rectangle<int>> areas;
};
