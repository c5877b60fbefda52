#pragma once

#include "core/StateManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kelm::gui
{
/** A pill-shaped switch with a text, bound to a boolean parameter. Drawn by the look-and-feel.
    Without its parameter it still switches, as a plain unbound toggle button. */
class Toggle : public juce::ToggleButton
{
public:
    Toggle (kelm::core::StateManager& state, const juce::String& paramId,
            const juce::String& buttonText, const juce::String& tooltip);
    ~Toggle() override;

    /** Space flips it, as it flips every switch; Return too, as JUCE's buttons take it. */
    bool keyPressed (const juce::KeyPress& key) override;

private:
    std::unique_ptr<juce::ButtonParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};
} // namespace kelm::gui
