/*
 * Adds to the LV2 description what the plug-in knows about itself: unit terms and factory presets.
 * unitUri finds a parameter's model entry by ID and maps its kind to a units term. presetUri turns
 * a preset's name into a URI slug. writePresets saves the processor's state, loads each factory
 * preset in turn through the preset manager, captures the resulting state, and writes a manifest
 * entry and a presets-file entry carrying that state in Base64. After the loop it restores the
 * saved state.
 */
#include "Lv2Description.h"

#include "core/ProcessorBase.h"
#include "plugins/delay/dsp/DelayModel.h"
#include "plugins/delay/processor/FactoryPresets.h"

namespace kelm::plugins::kelmdelay
{
namespace
{
    constexpr const char* unitsNamespace = "http://lv2plug.in/ns/extensions/units#";

    juce::String unitUriFor (model::Kind kind)
    {
        switch (kind)
        {
            case model::Kind::milliseconds: return juce::String (unitsNamespace) + "ms";
            case model::Kind::percent: return juce::String (unitsNamespace) + "pc";
            case model::Kind::hertz: return juce::String (unitsNamespace) + "hz";
            // Note values and switches have no units term, so they fall through to the empty
            // string.
            case model::Kind::noteValue:
            case model::Kind::onOff: break;
        }
        return {};
    }

    // Preset names are ours, but a quote or backslash would still end the literal early.
    juce::String turtleString (const juce::String& text)
    {
        // Backslashes are escaped before quotes. The other order would double the backslashes just
        // added before each quote. For example, say "hi" becomes "say \"hi\"".
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
    }
} // namespace

juce::String Lv2Description::unitUri (const juce::AudioProcessorParameter& parameter)
{
    // A parameter without an ID cannot be matched against the model, so it gets no unit.
    const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter);
    if (withId == nullptr)
        return {};

    // A linear search over the model's parameters, matched by ID string.
    for (const auto* described : model::parameters)
        if (withId->paramID == described->id)
            return unitUriFor (described->kind);
    return {};
}

juce::String Lv2Description::presetUri (const juce::String& pluginUri, const juce::String& presetName)
{
    juce::String slug;
    // Any character that is not a letter or digit becomes a dash. For example, "Vocals - Slap
    // 80ms" becomes vocals---slap-80ms, then vocals-slap-80ms after the loop below.
    for (const auto character : presetName.toLowerCase())
        slug << (juce::CharacterFunctions::isLetterOrDigit (character) ? juce::String::charToString (character) : "-");
    while (slug.contains ("--"))
        slug = slug.replace ("--", "-");
    // Trimming drops dashes left by leading or trailing punctuation.
    return pluginUri + "/presets/" + slug.trimCharactersAtStart ("-").trimCharactersAtEnd ("-");
}

juce::Result Lv2Description::writePresets (juce::AudioProcessor& processor, juce::OutputStream& manifest,
                                           const juce::File& presetsFile, const juce::String& pluginUri,
                                           const juce::String& stateProperty)
{
    // The preset manager is reached through the shared base, so any other processor is refused.
    auto* base = dynamic_cast<core::ProcessorBase*> (&processor);
    if (base == nullptr)
        return juce::Result::fail ("the LV2 presets need the delay's processor");

    juce::FileOutputStream presets (presetsFile);
    // JUCE's FileOutputStream appends to an existing file. Rewinding and truncating makes the file
    // hold only this run's presets.
    if (presets.failedToOpen() || ! presets.setPosition (0) || presets.truncate().failed())
        return juce::Result::fail ("cannot write " + presetsFile.getFullPathName());

    // The prefixes and the state property are declared once, before any preset uses them.
    presets << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
               "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
               "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
               "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
               "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
               "\n"
               "<" << stateProperty << ">\n"
               "\ta rdf:Property ;\n"
               "\trdfs:label \"state block\" ;\n"
               "\trdfs:comment \"The plug-in's whole state in Base64, as a VST3 host stores it too.\" .\n";

    juce::MemoryBlock original;
    // Captured before the first preset overwrites the state.
    processor.getStateInformation (original);

    for (const auto& preset : makeFactoryPresets())
    {
        if (! base->getPresetManager().loadPreset (preset.name))
            return juce::Result::fail ("cannot load the factory preset " + preset.name);

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        const auto uri = presetUri (pluginUri, preset.name);

        // The manifest refers to the presets file by its file name only.
        manifest << "<" << uri << ">\n"
                    "\ta pset:Preset ;\n"
                    "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                    "\trdfs:seeAlso <" << presetsFile.getFileName() << "> .\n\n";
        presets << "\n<" << uri << ">\n"
                   "\ta pset:Preset ;\n"
                   "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                   "\trdfs:label " << turtleString (preset.name) << " ;\n"
                   "\tstate:state [\n"
                   "\t\t<" << stateProperty << "> \"" << state.toBase64Encoding() << "\"\n"
                   "\t] .\n";
    }

    // Restores the state captured before the loop.
    processor.setStateInformation (original.getData(), (int) original.getSize());
    presets.flush();
    // The stream's status reports any write error after the flush.
    return presets.getStatus();
}
} // namespace kelm::plugins::kelmdelay
