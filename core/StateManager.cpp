#include "StateManager.h"

#include "ParameterFactory.h"
#include "ValueTreeReader.h"

#include <cmath>

namespace kelm::core
{
namespace
{
    constexpr const char* stateVersionProperty = "stateVersion";
    constexpr const char* editorScaleProperty = "editorScale";
    constexpr const char* valueProperty = "value";

    bool isFiniteAsFloat (const juce::var& value)
    {
        return std::isfinite (static_cast<float> (static_cast<double> (value)));
    }

    // A NaN or infinite parameter value would poison the audio; such a child counts as missing,
    // so its parameter returns to its default.
    void removeNonFiniteValues (juce::ValueTree& state)
    {
        for (auto i = state.getNumChildren(); --i >= 0;)
        {
            const auto& value = state.getChild (i).getProperty (valueProperty);
            if (! value.isVoid() && ! isFiniteAsFloat (value))
                state.removeChild (i, nullptr);
        }
    }

    // All of them, not only the first: one left behind would stay in the live tree and be saved
    // again, ahead of the next save's own.
    juce::ValueTree takeChildrenOfType (juce::ValueTree& state, const juce::Identifier& type)
    {
        const auto first = state.getChildWithName (type);
        for (auto i = state.getNumChildren(); --i >= 0;)
            if (state.getChild (i).hasType (type))
                state.removeChild (i, nullptr);
        return first;
    }
} // namespace

StateManager::StateManager (int version, juce::AudioProcessor& processor,
                            juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : stateVersion (version),
      parameters (processor, &undoManager, parameterTreeType, std::move (layout))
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

void StateManager::getState (juce::MemoryBlock& destination, const juce::ValueTree& extraChild)
{
    auto state = parameters.copyState();
    state.setProperty (stateVersionProperty, stateVersion, nullptr);
    state.setProperty (editorScaleProperty, static_cast<double> (editorScale.load()), nullptr);
    if (extraChild.isValid())
        state.appendChild (extraChild.createCopy(), nullptr);

    juce::MemoryOutputStream stream (destination, false);
    state.writeToStream (stream);
}

juce::ValueTree StateManager::setState (const void* data, int sizeInBytes, const juce::Identifier& extraChildType)
{
    if (data == nullptr || sizeInBytes <= 0)
        return {};

    auto state = ValueTreeReader::read (data, static_cast<size_t> (sizeInBytes));
    if (! state.isValid() || ! state.hasType (parameters.state.getType()))
        return {};

    const int version = state.getProperty (stateVersionProperty, 1);
    if (version < stateVersion)
        migrateState (state, version);

    // After the migration, which may have to bring the extra child up to date as well.
    auto extraChild = takeChildrenOfType (state, extraChildType);

    // A scale that is not a finite number counts as missing, like a parameter value.
    const auto& scale = state.getProperty (editorScaleProperty);
    editorScale.store (scale.isVoid() || ! isFiniteAsFloat (scale) ? 1.0f
                                                                  : static_cast<float> (static_cast<double> (scale)));
    removeNonFiniteValues (state);
    parameters.replaceState (state);
    setParametersExactlyToTree();
    return extraChild;
}

// The tree skips a parameter whose value it already holds, but a switch keeps whatever in-between
// value a host gave it (0.43 reads as off), so it could keep reading back something never stored.
void StateManager::setParametersExactlyToTree()
{
    for (auto* parameter : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        const auto target = ranged->convertTo0to1 (parameters.getRawParameterValue (ranged->paramID)->load());
        if (ranged->getValue() != target)
            ranged->setValueNotifyingHost (target);
    }
}

void StateManager::storeSnapshot (int slot)
{
    snapshots[static_cast<size_t> (juce::jlimit (0, 1, slot))] = parameters.copyState().createCopy();
}

void StateManager::selectSnapshot (int slot)
{
    const auto current = activeSnapshot;
    if (slot == current)
        return;

    storeSnapshot (current);
    const auto& other = snapshots[static_cast<size_t> (1 - current)];
    if (other.isValid())
    {
        // A copy, so later edits never write into the stored slot. Bypass is how the user
        // listens, not part of the sound being compared, so it stays as it is.
        auto compared = other.createCopy();
        const auto liveBypass = parameters.state.getChildWithProperty ("id", ParameterFactory::bypassId);
        auto comparedBypass = compared.getChildWithProperty ("id", ParameterFactory::bypassId);
        if (liveBypass.isValid() && comparedBypass.isValid())
            comparedBypass.copyPropertiesFrom (liveBypass, nullptr);
        parameters.replaceState (compared);
    }
    activeSnapshot = 1 - current;
}
} // namespace kelm::core
