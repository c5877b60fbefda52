#include "StateManager.h"

namespace kelm::core
{
StateManager::StateManager (int version, juce::AudioProcessor& processor,
                            juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : stateVersion (version),
      parameters (processor, &undoManager, "PARAMS", std::move (layout))
{
}

StateManager::~StateManager() = default;

void StateManager::migrateState (juce::ValueTree&, int) {}

juce::RangedAudioParameter& StateManager::getParameter (const juce::String& id)
{
    if (auto* parameter = parameters.getParameter (id))
        return *parameter;

    if (missingParameter == nullptr)
        missingParameter = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "__missing__", 1 },
                                                                        "Missing",
                                                                        juce::NormalisableRange<float> (0.0f, 1.0f),
                                                                        0.0f);
    return *missingParameter;
}

void StateManager::getState (juce::MemoryBlock& destination)
{
    juce::MemoryOutputStream stream (destination, false);
    parameters.copyState().writeToStream (stream);
}

void StateManager::setState (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto state = juce::ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));
    if (state.hasType (parameters.state.getType()))
        parameters.replaceState (state);
}
} // namespace kelm::core
