#include "Toggle.h"

namespace kelm::gui
{
Toggle::Toggle (kelm::core::StateManager& state, const juce::String& paramId,
                const juce::String& buttonText, const juce::String& tooltip)
    : juce::ToggleButton (buttonText)
{
    if (auto* parameter = state.parameters.getParameter (paramId))
        attachment = std::make_unique<juce::ButtonParameterAttachment> (*parameter, *this, &state.undoManager);

    if (tooltip.isNotEmpty())
    {
        getProperties().set ("kelmTooltip", tooltip);
        setDescription (tooltip);
    }
}

Toggle::~Toggle() = default;
} // namespace kelm::gui
