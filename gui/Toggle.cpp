/*
 * Builds a text toggle button that, when the parameter exists, is bound to it with undo, and that
 * a Space press clicks while enabled.
 */
#include "Toggle.h"

namespace kelm::gui
{
Toggle::Toggle (kelm::core::StateManager& state, const juce::String& paramId,
                const juce::String& buttonText, const juce::String& tooltip)
    : juce::ToggleButton (buttonText)
{
    setTitle (buttonText);
    if (auto* parameter = state.parameters.getParameter (paramId))
        attachment = std::make_unique<juce::ButtonParameterAttachment> (*parameter, *this, &state.undoManager);

    if (tooltip.isNotEmpty())
    {
        // Stored under the kelmTooltip property, the same key the value chips use, and also given
        // to screen readers as the description.
        getProperties().set ("kelmTooltip", tooltip);
        setDescription (tooltip);
    }
}

Toggle::~Toggle() = default;

bool Toggle::keyPressed (const juce::KeyPress& key)
{
    if (isEnabled() && key == juce::KeyPress::spaceKey)
    {
        triggerClick();
        return true;
    }
    return juce::ToggleButton::keyPressed (key);
}
} // namespace kelm::gui
