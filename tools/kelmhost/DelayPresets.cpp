#include "DelayPresets.h"

#include "core/ParameterFactory.h"
#include "hosting/HostError.h"
#include "plugins/delay/processor/FactoryPresets.h"
#include "plugins/delay/processor/Processor.h"

#include <map>

namespace kelm::kelmhost
{
using kelm::hosting::HostError;
using kelm::plugins::kelmdelay::Processor;

DelayPresets::DelayPresets (hosting::HostedPlugin& hosted)
    : plugin (hosted), factoryPresets (plugins::kelmdelay::makeFactoryPresets()), userPresets (Processor::pluginName, Processor::stateVersion)
{
    // Another plug-in's parameters would take the values to mean something else.
    const auto name = plugin.getInstance().getName();
    if (name != Processor::pluginName)
        throw HostError ("'" + name.toStdString() + "' is not " + Processor::pluginName
                         + "; kelmhost knows its presets only");
}

juce::StringArray DelayPresets::getFactoryNames() const { return core::namesOf (factoryPresets); }

juce::StringArray DelayPresets::getUserNames() const { return userPresets.getNames(); }

juce::File DelayPresets::getUserFolder() const { return userPresets.getFolder(); }

std::vector<std::pair<juce::String, float>> DelayPresets::read (const juce::String& name) const
{
    for (const auto& preset : factoryPresets)
        if (preset.name == name)
            return preset.values;

    core::FactoryPreset::Values values;
    const auto read = userPresets.read (name, values);
    if (read.wasOk())
        return values;
    if (! userPresets.getFile (name).exists())
        throw HostError ("unknown preset '" + name.toStdString() + "' (see 'kelmhost presets')");
    throw HostError ("cannot read the preset in '" + getUserFolder().getFullPathName().toStdString()
                     + "': " + read.getErrorMessage().toStdString());
}

void DelayPresets::apply (const juce::String& name)
{
    std::map<juce::String, float> presetValues;
    for (const auto& [id, value] : read (name))
        presetValues[id] = value;

    // Each parameter is set once, to the preset's value or its default, as the preset manager
    // loads a preset; an ID the plug-in does not have is skipped.
    auto& instance = plugin.getInstance();
    plugin.applyHostChange ([&]
    {
        for (int index = 0; index < instance.getParameters().size(); ++index)
        {
            auto* parameter = instance.getHostedParameter (index);
            const auto id = plugin.pluginIdOf (*parameter);
            if (parameter == instance.getBypassParameter() || id == core::ParameterFactory::bypassId)
                continue;
            if (const auto found = presetValues.find (id); found != presetValues.end())
                setValue (*parameter, found->second);
            else
                parameter->setValueNotifyingHost (parameter->getDefaultValue());
        }
    });
}

void DelayPresets::setValue (juce::HostedAudioProcessorParameter& parameter, float value)
{
    // A switch or choice counts its steps from 0; any other value is read by the plug-in's own
    // text parsing, which also keeps it within the range.
    const auto steps = parameter.getNumSteps();
    if (steps >= 2 && steps != juce::AudioProcessor::getDefaultNumParameterSteps())
        parameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, std::round (value) / (float) (steps - 1)));
    else
        parameter.setValueNotifyingHost (parameter.getValueForText (juce::String (value)));
}
} // namespace kelm::kelmhost
