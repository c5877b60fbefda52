#include "PresetManager.h"

#include "ParameterFactory.h"

#include <cmath>

namespace kelm::core
{
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameterTree, juce::String name,
                              std::vector<FactoryPreset> factoryTable)
    : parameters (parameterTree), userPresets (std::move (name)), factoryPresets (std::move (factoryTable))
{
    captureLoadedValues();
}

PresetManager::~PresetManager() = default;

juce::File PresetManager::getPresetDirectory() const { return userPresets.getFolder(); }

juce::StringArray PresetManager::getFactoryPresetNames() const { return namesOf (factoryPresets); }

juce::StringArray PresetManager::getUserPresetNames() const { return userPresets.getNames(); }

juce::StringArray PresetManager::getAllPresetNames() const
{
    auto names = getFactoryPresetNames();
    names.addArray (getUserPresetNames());
    return names;
}

bool PresetManager::savePreset (const juce::String& name)
{
    if (! getPresetDirectory().createDirectory())
        return false;

    auto state = parameters.copyState();
    for (auto i = state.getNumChildren(); --i >= 0;)
        if (state.getChild (i).getProperty ("id").toString() == ParameterFactory::bypassId)
            state.removeChild (i, nullptr);

    const auto xml = state.createXml();
    if (xml == nullptr || ! xml->writeTo (userPresets.getFile (name)))
        return false;

    setCurrentPreset (name);
    return true;
}

bool PresetManager::loadPreset (const juce::String& name)
{
    if (const auto* preset = findFactoryPreset (name))
    {
        resetToDefaults();
        for (const auto& [id, value] : preset->values)
            applyValue (id, value);
        setCurrentPreset (name);
        return true;
    }

    const auto values = userPresets.read (name);
    if (! values.has_value())
        return false;

    resetToDefaults();
    for (const auto& [id, value] : *values)
        applyValue (id, value);
    setCurrentPreset (name);
    return true;
}

void PresetManager::deletePreset (const juce::String& name)
{
    if (findFactoryPreset (name) != nullptr)
        return;

    userPresets.getFile (name).deleteFile();
    if (currentPresetName == name)
        currentPresetName = {};
    sendChangeMessage();
}

void PresetManager::stepPreset (int delta)
{
    const auto names = getAllPresetNames();
    if (names.isEmpty())
        return;

    const auto count = names.size();
    const auto found = names.indexOf (currentPresetName);
    const auto target = found < 0 ? 0 : ((found + delta) % count + count) % count;
    loadPreset (names[target]);
}

const FactoryPreset* PresetManager::findFactoryPreset (const juce::String& name) const
{
    for (const auto& preset : factoryPresets)
        if (preset.name == name)
            return &preset;
    return nullptr;
}

juce::Array<juce::RangedAudioParameter*> PresetManager::getRangedParameters() const
{
    juce::Array<juce::RangedAudioParameter*> ranged;
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* rangedParameter = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged.add (rangedParameter);
    return ranged;
}

void PresetManager::applyValue (const juce::String& id, float value)
{
    if (auto* parameter = parameters.getParameter (id))
        applyNormalised (*parameter, parameter->convertTo0to1 (value));
}

// One gesture per changed parameter, so host automation records each change once.
void PresetManager::applyNormalised (juce::RangedAudioParameter& parameter, float target)
{
    if (std::abs (parameter.getValue() - target) <= 1.0e-6f)
        return;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (target);
    parameter.endChangeGesture();
}

void PresetManager::resetToDefaults()
{
    for (auto* parameter : getRangedParameters())
        if (parameter->paramID != ParameterFactory::bypassId)
            applyNormalised (*parameter, parameter->getDefaultValue());
}

void PresetManager::setCurrentPreset (const juce::String& name)
{
    currentPresetName = name;
    captureLoadedValues();
    sendChangeMessage();
}

void PresetManager::captureLoadedValues()
{
    loadedValues.clear();
    for (const auto* parameter : getRangedParameters())
        loadedValues[parameter->paramID] = parameter->getValue();
}
} // namespace kelm::core
