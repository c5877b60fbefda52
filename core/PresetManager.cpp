#include "PresetManager.h"

#include "ParameterFactory.h"
#include "UserDataFolder.h"

#include <algorithm>
#include <cmath>

namespace kelm::core
{
namespace
{
    bool hasTooManyTags (const juce::MemoryBlock& bytes)
    {
        const auto* text = static_cast<const char*> (bytes.getData());
        return std::count (text, text + bytes.getSize(), '<') > PresetManager::maxTags;
    }

    // Markup that a preset never holds and that JUCE's parser never finishes: entities declared
    // in a document type may refer to themselves, and a processing instruction followed by text
    // inside an element makes it loop for ever.
    bool hasMarkupThatHangsTheParser (const juce::String& text)
    {
        const auto trimmed = text.trimStart();
        const auto afterDeclaration = trimmed.startsWith ("<?xml") ? trimmed.fromFirstOccurrenceOf ("?>", false, false)
                                                                   : trimmed;
        return text.containsIgnoreCase ("<!DOCTYPE") || afterDeclaration.contains ("<?");
    }
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameterTree, juce::String name,
                              std::vector<FactoryPreset> factoryTable)
    : parameters (parameterTree), pluginName (std::move (name)), factoryPresets (std::move (factoryTable))
{
    captureLoadedValues();
}

PresetManager::~PresetManager() = default;

juce::File PresetManager::getPresetDirectory() const
{
    return userDataFolder().getChildFile (pluginName).getChildFile ("Presets");
}

juce::StringArray PresetManager::getFactoryPresetNames() const
{
    juce::StringArray names;
    for (const auto& preset : factoryPresets)
        names.add (preset.name);
    return names;
}

juce::StringArray PresetManager::getUserPresetNames() const
{
    juce::StringArray names;
    for (const auto& file : getPresetDirectory().findChildFiles (juce::File::findFiles, false,
                                                                 juce::String ("*") + fileExtension))
        names.add (file.getFileNameWithoutExtension());
    names.sortNatural();
    return names;
}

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
    if (xml == nullptr || ! xml->writeTo (getPresetFile (name)))
        return false;

    setCurrentPreset (name);
    return true;
}

bool PresetManager::loadPreset (const juce::String& name)
{
    if (const auto* preset = findFactoryPreset (name))
    {
        applyPresetValues (preset->values);
        setCurrentPreset (name);
        return true;
    }

    const auto xml = readPresetFile (getPresetFile (name));
    if (xml == nullptr)
        return false;

    FactoryPreset::Values values;
    for (const auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        if (id.isEmpty() || ! child->hasAttribute ("value"))
            continue;

        // NaN or infinity would poison the audio; such a child counts as missing.
        const auto value = static_cast<float> (child->getDoubleAttribute ("value"));
        if (std::isfinite (value))
            values.emplace_back (id, value);
    }

    applyPresetValues (values);
    setCurrentPreset (name);
    return true;
}

void PresetManager::deletePreset (const juce::String& name)
{
    if (findFactoryPreset (name) != nullptr)
        return;

    getPresetFile (name).deleteFile();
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

juce::File PresetManager::getPresetFile (const juce::String& name) const
{
    return getPresetDirectory().getChildFile (juce::File::createLegalFileName (name) + fileExtension);
}

const FactoryPreset* PresetManager::findFactoryPreset (const juce::String& name) const
{
    for (const auto& preset : factoryPresets)
        if (preset.name == name)
            return &preset;
    return nullptr;
}

std::unique_ptr<juce::XmlElement> PresetManager::readPresetFile (const juce::File& file) const
{
    juce::FileInputStream input (file);
    if (! file.existsAsFile() || ! input.openedOk())
        return nullptr;

    juce::MemoryBlock bytes;
    input.readIntoMemoryBlock (bytes, static_cast<ssize_t> (maxFileBytes + 1));
    if (bytes.getSize() > maxFileBytes || hasTooManyTags (bytes))
        return nullptr;

    const auto text = juce::MemoryInputStream (bytes, false).readEntireStreamAsString();
    return hasMarkupThatHangsTheParser (text) ? nullptr : juce::XmlDocument::parse (text);
}

juce::Array<juce::RangedAudioParameter*> PresetManager::getRangedParameters() const
{
    juce::Array<juce::RangedAudioParameter*> ranged;
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* rangedParameter = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged.add (rangedParameter);
    return ranged;
}

// Every parameter but bypass goes straight to its final value, the preset's or its default: the
// audio thread never sees a default in between, and the host records one change at most.
void PresetManager::applyPresetValues (const FactoryPreset::Values& values)
{
    std::map<juce::String, float> targets;
    for (const auto* parameter : getRangedParameters())
        if (parameter->paramID != ParameterFactory::bypassId)
            targets[parameter->paramID] = parameter->getDefaultValue();

    for (const auto& [id, value] : values)
        if (const auto target = targets.find (id); target != targets.end())
            target->second = parameters.getParameter (id)->convertTo0to1 (value);

    for (auto* parameter : getRangedParameters())
        if (const auto target = targets.find (parameter->paramID); target != targets.end())
            applyNormalised (*parameter, target->second);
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
