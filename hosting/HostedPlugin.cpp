#include "HostedPlugin.h"

#include "HostError.h"
#include "ParameterText.h"
#include "PluginModule.h"

namespace kelm::hosting
{
namespace
{
    // How JUCE's VST3 hosting keeps a plug-in's state: the component's and the controller's
    // blocks in Base64, in an XML document stored in binary.
    constexpr const char* hostStateTag = "VST3PluginState";
    constexpr const char* componentStateTag = "IComponent";

    // Plug-in IDs are lower-case words; a name like "Ping-Pong" gives the candidate "pingpong".
    juce::String recoverPluginId (const juce::HostedAudioProcessorParameter& parameter)
    {
        const auto candidate = parameter.getName (256).toLowerCase().retainCharacters (
            "abcdefghijklmnopqrstuvwxyz0123456789_");
        return HostedPlugin::vst3IdForPluginId (candidate) == parameter.getParameterID() ? candidate : juce::String();
    }
} // namespace

juce::String HostedPlugin::vst3IdForPluginId (const juce::String& pluginId)
{
    // The hash as an unsigned 32-bit ID with the top bit cleared (JUCE's Studio One rule).
    return juce::String ((juce::uint32) pluginId.hashCode() & 0x7fffffffu);
}

HostedPlugin::HostedPlugin (const juce::File& bundle, double sampleRate, int blockSize)
{
    if (! bundle.exists())
        throw HostError ("no VST3 module at '" + bundle.getFullPathName().toStdString() + "'");

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    // JUCE 7's VST3 hosting on Windows loads a bundle only by the library inside it.
#ifdef _WIN32
    format.findAllTypesForFile (descriptions, PluginModule::libraryInBundle (bundle).getFullPathName());
#else
    format.findAllTypesForFile (descriptions, bundle.getFullPathName());
#endif

    if (descriptions.isEmpty())
        throw HostError ("'" + bundle.getFullPathName().toStdString() + "' holds no VST3 plug-in");

    juce::String error;
    instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);

    if (instance == nullptr)
        throw HostError ("cannot create '" + descriptions[0]->name.toStdString() + "': " + error.toStdString());
}

HostedPlugin::HostedPlugin (const juce::File& bundle) : HostedPlugin (bundle, 48000.0, 512) {}

HostedPlugin::~HostedPlugin() = default;

std::vector<ParameterDescription> HostedPlugin::describeParameters() const
{
    const auto* bypass = instance->getBypassParameter();

    std::vector<ParameterDescription> descriptions;
    for (int index = 0; index < instance->getParameters().size(); ++index)
    {
        auto* parameter = instance->getHostedParameter (index);
        const auto steps = parameter->getNumSteps();
        descriptions.push_back ({ index, parameter->getParameterID(), recoverPluginId (*parameter),
                                  parameter->getName (256),
                                  parameter->getText (parameter->getDefaultValue(), 256),
                                  parameter->getCurrentValueAsText(),
                                  parameter->getValue(),
                                  steps == juce::AudioProcessor::getDefaultNumParameterSteps() ? 0 : steps,
                                  parameter == bypass });
    }
    return descriptions;
}

juce::HostedAudioProcessorParameter& HostedPlugin::findParameter (const juce::String& key) const
{
    const auto vst3Id = vst3IdForPluginId (key);
    for (int index = 0; index < instance->getParameters().size(); ++index)
    {
        auto* parameter = instance->getHostedParameter (index);
        const auto id = parameter->getParameterID();
        if (id == vst3Id || id == key || parameter->getName (256).equalsIgnoreCase (key))
            return *parameter;
    }
    throw HostError ("unknown parameter '" + key.toStdString() + "' (see 'kelmhost info')");
}

void HostedPlugin::setParameter (const juce::String& key, const juce::String& valueText)
{
    auto& parameter = findParameter (key);
    parameter.setValueNotifyingHost (ParameterText::toNormalised (parameter, key, valueText));
}

juce::MemoryBlock HostedPlugin::saveState()
{
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state;
}

bool HostedPlugin::restoreState (const juce::MemoryBlock& state)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    if (xml == nullptr || ! xml->hasTagName (hostStateTag) || xml->getChildByName (componentStateTag) == nullptr)
        return false;

    instance->setStateInformation (state.getData(), (int) state.getSize());
    return true;
}

void HostedPlugin::setComponentState (const juce::MemoryBlock& componentState)
{
    juce::XmlElement xml (hostStateTag);
    xml.createNewChildElement (componentStateTag)->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (xml, state);
    restoreState (state);
}

void HostedPlugin::setChannels (int numChannels)
{
    const auto set = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    if (set.isDisabled() || ! instance->setBusesLayout (layout))
        throw HostError ("the plug-in does not take " + std::to_string (numChannels) + " channels in and out");
}
} // namespace kelm::hosting
