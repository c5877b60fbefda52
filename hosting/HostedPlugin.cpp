/*
 * Loads a VST3 bundle or an LV2 URI through JUCE's hosting and drives it as a DAW would. The
 * lv2Uri field is set only once an LV2 instance exists, and it selects the format-specific path in
 * ID recovery, parameter lookup, state restore and change application. Parameter edits, preset
 * loads and LV2 state restores go through applyHostChange, so an LV2 instance's host and processor
 * agree before rendering. restoreState checks that a block has the expected shape before the
 * instance sees it, and setComponentState builds such a block from a bare component state.
 */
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

    // Serves two purposes: it filters a display name down to a candidate ID, and it validates the
    // suffix of an LV2 parameter's URI.
    constexpr const char* pluginIdCharacters = "abcdefghijklmnopqrstuvwxyz0123456789_";
} // namespace

juce::String HostedPlugin::vst3IdForPluginId (const juce::String& pluginId)
{
    // The hash as an unsigned 32-bit ID with the top bit cleared (JUCE's Studio One rule).
    return juce::String ((juce::uint32) pluginId.hashCode() & 0x7fffffffu);
}

HostedPlugin::HostedPlugin (const PluginLocation& location, double sampleRate, int blockSize)
{
    if (location.isLv2())
        createLv2 (location.getLv2Uri(), sampleRate, blockSize);
    else
        createVst3 (location.getVst3Bundle(), sampleRate, blockSize);
}

// A fixed 48 kHz and 512-sample block are used where the rate does not matter.
HostedPlugin::HostedPlugin (const PluginLocation& location) : HostedPlugin (location, 48000.0, 512) {}

void HostedPlugin::createVst3 (const juce::File& bundle, double sampleRate, int blockSize)
{
    // Checked first so a wrong path gets its own message instead of "holds no VST3 plug-in".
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
    // Only the first description is instantiated, even when the module holds several.
    instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);

    if (instance == nullptr)
        throw HostError ("cannot create '" + descriptions[0]->name.toStdString() + "': " + error.toStdString());
}

void HostedPlugin::createLv2 (const juce::String& uri, double sampleRate, int blockSize)
{
#if JUCE_PLUGINHOST_LV2
    juce::LV2PluginFormat format;
    // LV2 hosts search LV2_PATH (folders separated by ':') when it is set, besides the standard
    // folders, which JUCE has read already.
    const auto standardFolders = format.getDefaultLocationsToSearch();
    // LV2_PATH entries are taken in order. An empty entry, as between two adjacent colons, is
    // skipped by the isNotEmpty test below.
    const auto lv2Path = juce::SystemStats::getEnvironmentVariable ("LV2_PATH", {});
    juce::FileSearchPath extraFolders;
    for (const auto& name : juce::StringArray::fromTokens (lv2Path, ":", {}))
    {
        // Relative entries are resolved against the current working directory.
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (name);
        bool isStandard = false;
        // Standard folders are compared by path and dropped, so they are not searched a second
        // time.
        for (int index = 0; index < standardFolders.getNumPaths(); ++index)
            isStandard = isStandard || standardFolders[index] == folder;
        if (name.isNotEmpty() && ! isStandard)
            extraFolders.add (folder);
    }
    if (extraFolders.getNumPaths() > 0)
        format.searchPathsForPlugins (extraFolders, false, false);

    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, uri);
    if (descriptions.isEmpty())
        throw HostError ("no LV2 plug-in <" + uri.toStdString() + "> in LV2_PATH or the standard LV2 folders");

    juce::String error;
    instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        throw HostError ("cannot create <" + uri.toStdString() + ">: " + error.toStdString());
    // Set only after a successful creation, so isLv2() is true only for a live LV2 instance.
    lv2Uri = uri;
#else
    juce::ignoreUnused (sampleRate, blockSize);
    throw HostError ("this build hosts VST3 plug-ins only, not <" + uri.toStdString() + ">");
#endif
}

HostedPlugin::~HostedPlugin() = default;

std::vector<ParameterDescription> HostedPlugin::describeParameters() const
{
    // Compared by pointer below to flag the bypass parameter.
    const auto* bypass = instance->getBypassParameter();

    std::vector<ParameterDescription> descriptions;
    for (int index = 0; index < instance->getParameters().size(); ++index)
    {
        auto* parameter = instance->getHostedParameter (index);
        // JUCE's default step count stands for a continuous parameter and is reported as 0.
        const auto steps = parameter->getNumSteps();
        descriptions.push_back ({ index, parameter->getParameterID(), pluginIdOf (*parameter),
                                  parameter->getName (256),
                                  parameter->getText (parameter->getDefaultValue(), 256),
                                  parameter->getCurrentValueAsText(),
                                  parameter->getValue(),
                                  steps == juce::AudioProcessor::getDefaultNumParameterSteps() ? 0 : steps,
                                  parameter == bypass });
    }
    return descriptions;
}

juce::String HostedPlugin::pluginIdOf (const juce::HostedAudioProcessorParameter& parameter) const
{
    // An LV2 parameter's URI ends in the plug-in's ID. Plug-in IDs are lower-case words, and a
    // VST3 name like "Ping-Pong" gives the candidate "pingpong", which its ID's hash confirms.
    if (isLv2())
    {
        // The text after the last colon. For example, "des:<uri>:time" gives "time", accepted only
        // if the whole ID has exactly that form.
        const auto candidate = parameter.getParameterID().fromLastOccurrenceOf (":", false, false);
        return isLv2Parameter (parameter, candidate) ? candidate : juce::String();
    }

    // For example, "Ping-Pong" becomes "ping-pong" and then "pingpong". The candidate is accepted
    // only when its hash equals the parameter's VST3 ID, so any other name yields an empty string.
    const auto candidate = parameter.getName (256).toLowerCase().retainCharacters (pluginIdCharacters);
    return vst3IdForPluginId (candidate) == parameter.getParameterID() ? candidate : juce::String();
}

bool HostedPlugin::isLv2Parameter (const juce::HostedAudioProcessorParameter& parameter,
                                   const juce::String& pluginId) const
{
    // JUCE names a plug-in's LV2 parameter by its URI, which is the plug-in's URI and its ID; the
    // host's own controls, such as its bypass switch, are ports named otherwise.
    return pluginId.containsOnly (pluginIdCharacters) && pluginId.isNotEmpty()
           && parameter.getParameterID() == "des:" + lv2Uri + ":" + pluginId;
}

juce::HostedAudioProcessorParameter& HostedPlugin::findParameter (const juce::String& key) const
{
    // IDs first: an LV2 host shows its own bypass switch under the same name as the plug-in's.
    const auto numParameters = instance->getParameters().size();
    // The first pass accepts an exact host ID, the VST3 hash of the key (VST3 only) or a recovered
    // plug-in ID. Only if none of those match does the second pass compare names, ignoring case.
    for (int index = 0; index < numParameters; ++index)
    {
        auto* parameter = instance->getHostedParameter (index);
        const auto id = parameter->getParameterID();
        if (id == key || (! isLv2() && id == vst3IdForPluginId (key)) || pluginIdOf (*parameter) == key)
            return *parameter;
    }
    for (int index = 0; index < numParameters; ++index)
        if (auto* parameter = instance->getHostedParameter (index); parameter->getName (256).equalsIgnoreCase (key))
            return *parameter;
    throw HostError ("unknown parameter '" + key.toStdString() + "' (see 'kelmhost info')");
}

void HostedPlugin::setParameter (const juce::String& key, const juce::String& valueText)
{
    auto& parameter = findParameter (key);
    // Throws HostError for text the parameter cannot take, before anything is changed.
    const auto value = ParameterText::toNormalised (parameter, key, valueText);
    // The lambda captures by reference; applyHostChange runs it at once, while parameter and value
    // are still in scope.
    applyHostChange ([&] { parameter.setValueNotifyingHost (value); });
}

void HostedPlugin::applyHostChange (const std::function<void()>& change)
{
    if (! isLv2())
    {
        // JUCE's VST3 hosting syncs the change by itself, so it is just made.
        change();
        return;
    }

    // An instance that was never prepared reports a rate of 0, so 48 kHz is used; the block size
    // is kept at 1 or more.
    const auto sampleRate = instance->getSampleRate() > 0.0 ? instance->getSampleRate() : 48000.0;
    instance->prepareToPlay (sampleRate, juce::jmax (1, instance->getBlockSize()));
    change();
    // One buffer sized for the wider side serves as both input and output. The single silent
    // sample is the processed block through which the LV2 hosting passes the change on. The
    // instance is then released, so the next prepare starts from a state that includes the change.
    const auto numChannels = juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    juce::AudioBuffer<float> silence (numChannels, 1);
    silence.clear();
    juce::MidiBuffer noMidi;
    instance->processBlock (silence, noMidi);
    instance->releaseResources();
}

juce::MemoryBlock HostedPlugin::saveState()
{
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state;
}

bool HostedPlugin::restoreState (const juce::MemoryBlock& state)
{
    if (isLv2())
    {
        // JUCE's LV2 hosting keeps the state as Turtle text: a preset of the plug-in.
        if (! state.toString().contains ("a pset:Preset"))
            return false;
        applyHostChange ([&] { instance->setStateInformation (state.getData(), (int) state.getSize()); });
        return true;
    }

    // A VST3 block must parse as binary XML with the host-state root and a component child;
    // otherwise false is returned and nothing changes.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    if (xml == nullptr || ! xml->hasTagName (hostStateTag) || xml->getChildByName (componentStateTag) == nullptr)
        return false;

    instance->setStateInformation (state.getData(), (int) state.getSize());
    return true;
}

juce::StringArray HostedPlugin::getListedPresets()
{
    // A VST3 without presets still lists its one unnamed program.
    juce::StringArray names;
    // Empty names are skipped, so a VST3 whose only program is unnamed lists nothing.
    for (int program = 0; program < instance->getNumPrograms(); ++program)
        if (const auto name = instance->getProgramName (program); name.isNotEmpty())
            names.add (name);
    return names;
}

bool HostedPlugin::loadListedPreset (const juce::String& name)
{
    // The first program whose name matches exactly, case included, is loaded.
    for (int program = 0; program < instance->getNumPrograms(); ++program)
    {
        if (instance->getProgramName (program) == name)
        {
            applyHostChange ([&] { instance->setCurrentProgram (program); });
            return true;
        }
    }
    return false;
}

void HostedPlugin::setComponentState (const juce::MemoryBlock& componentState)
{
    // Builds the same XML shape that restoreState checks: a host-state root holding only the
    // component block in Base64, with no controller block.
    juce::XmlElement xml (hostStateTag);
    xml.createNewChildElement (componentStateTag)->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (xml, state);
    restoreState (state);
}

void HostedPlugin::setChannels (int numChannels)
{
    // 1 gives mono and 2 gives stereo. 0 gives a disabled set, which is rejected below.
    const auto set = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    // The same set is asked for on input and output; a refused layout throws.
    if (set.isDisabled() || ! instance->setBusesLayout (layout))
        throw HostError ("the plug-in does not take " + std::to_string (numChannels) + " channels in and out");
}
} // namespace kelm::hosting
