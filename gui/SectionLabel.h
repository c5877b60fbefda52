#pragma once

#include "Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelm::gui
{
/** A caption centred between two thin rules, heading a group of controls. Transparent to the
    mouse, so it never blocks the controls around it. */
class SectionLabel : public juce::Component
{
public:
    SectionLabel (const juce::String& text, const Theme& theme);
    ~SectionLabel() override;

    void paint (juce::Graphics& g) override;

private:
    juce::String text;
    Theme theme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionLabel)
};
} // namespace kelm::gui
