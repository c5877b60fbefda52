#pragma once

#include "ShadowBackdrop.h"
#include "Theme.h"
#include "core/StateManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kelm::gui
{
/** A round icon switch bound to a boolean parameter, such as bypass. A click, or Space or
    Return while it has the keyboard focus, flips the parameter; the face follows the parameter,
    whoever changes it. Disabled if the parameter tree lacks the ID. */
class RoundToggle : public juce::Component
{
public:
    enum Icon
    {
        Power,
        Delta
    };

    RoundToggle (kelm::core::StateManager& state, const juce::String& paramId, Icon icon,
                 const Theme& theme, const juce::String& tooltip);
    ~RoundToggle() override;

    void mouseUp (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    class SwitchHandler;

    void flip();
    /** The disc, centred, one pixel inside the shorter side. */
    juce::Rectangle<float> discBounds() const;
    void drawIcon (juce::Graphics& g, juce::Rectangle<float> circle) const;

    Theme theme;
    Icon icon;
    ShadowBackdrop backdrop;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool on = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundToggle)
};
} // namespace kelm::gui
