#pragma once

#include "FactoryPreset.h"
#include "UserPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace kelm::core
{
/** One list of the plug-in's factory presets and the user's presets, which are XML files in
    the user's preset folder. Remembers the preset last loaded or saved and the parameter values
    of that moment, so the editor can mark the preset as modified, and broadcasts a change after
    every save, load and delete. Message thread only after construction, except for the
    record of the current preset (its name and loaded values), which the host's state calls
    write and restore from their own threads. */
class PresetManager : public juce::ChangeBroadcaster
{
public:
    /** formatVersion is the plug-in's state version; preset files from a later one are refused. */
    PresetManager (juce::AudioProcessorValueTreeState& parameters, juce::String pluginName, int formatVersion,
                   std::vector<FactoryPreset> factoryPresets);
    ~PresetManager() override;

    /** Not created here; the first save creates it. */
    juce::File getPresetDirectory() const;

    juce::StringArray getFactoryPresetNames() const;

    /** File names without their extension, in natural order ("Take 2" before "Take 10"). */
    juce::StringArray getUserPresetNames() const;

    /** Factory names first, then user names; a user preset named like a factory one is listed
        twice but always loads the factory one. */
    juce::StringArray getAllPresetNames() const;

    /** What saving under a typed name would do, asked before saving so the editor can show the
        name as it will be stored and ask before a preset is replaced. */
    struct SaveCheck
    {
        /** Failed, with the reason in words for the user, where the name is refused. */
        juce::Result verdict = juce::Result::ok();
        /** The name the preset is listed, loaded and shown under. */
        juce::String storedName;
        /** The listed user preset the save overwrites; empty for a new one. */
        juce::String replaces;
    };

    /** Factory names, in any case, and names that leave nothing a file can be named by are
        refused. Where the file system ignores case, a name differing only in case replaces the
        listed preset and keeps its name. */
    SaveCheck checkSave (const juce::String& name) const;

    /** Saves under the stored name of checkSave, which becomes the current name, replacing a file
        of that name: the editor asks first. Refused names and failed writes change nothing and
        say why. */
    juce::Result savePreset (const juce::String& name);

    /** Moves every parameter except bypass once, straight to the preset's value or, where the
        preset has none, to its default; a parameter already there is not touched. Fails, saying
        why, with nothing changed, when the preset is missing, unreadable, foreign or newer. */
    juce::Result loadPreset (const juce::String& name);

    /** Whether loadPreset would load the preset, without loading it. */
    juce::Result checkPreset (const juce::String& name) const;

    /** Factory presets cannot be deleted: nothing happens. A file that stays where it was fails,
        saying so, with the current name kept. */
    juce::Result deletePreset (const juce::String& name);

    /** Loads the neighbour of the current preset, wrapping at both ends; the first preset when
        there is no current one. Passes over presets that cannot be loaded and returns what it
        passed over in words for the user, or nothing when it passed over none. */
    juce::String stepPreset (int delta);

    juce::String getCurrentPresetName() const;

    /** Normalised value of every parameter a preset sets (all but bypass) when the current preset
        was loaded or saved. */
    std::map<juce::String, float> getLoadedValues() const;

    /** Whether a parameter a preset sets has moved from its loaded value by more than a rounding
        error (1e-4 of its range) since the current preset was loaded or saved. */
    bool isModified() const;

    /** The current preset's name and loaded values as a tree for the host's state block: type
        stateRecordType, property "name", and one "PARAM" child (id, value) per parameter with
        its loaded value in the parameter's own units. */
    juce::ValueTree createStateRecord() const;

    /** Adopts a record from a restored state block, trusting nothing in it, and announces the
        change. A name that is not text, is longer than maxRecordedNameLength or holds control
        characters counts as none. A parameter without a recorded value that is a finite number
        takes its live value, so it does not show as modified; other values are clamped to the
        range. Call after the block's parameters have been applied. */
    void restoreStateRecord (const juce::ValueTree& record);

    static constexpr const char* stateRecordType = "PRESET";
    static constexpr int maxRecordedNameLength = 256;

    static constexpr const char* fileExtension = UserPresets::fileExtension;
    static constexpr const char* formatVersionAttribute = UserPresets::formatVersionAttribute;
    static constexpr size_t maxFileBytes = UserPresets::maxFileBytes;
    static constexpr int maxTags = UserPresets::maxTags;

private:
    const FactoryPreset* findFactoryPreset (const juce::String& name) const;
    bool isFactoryNameInAnyCase (const juce::String& name) const;
    juce::Array<juce::RangedAudioParameter*> getPresetParameters() const;
    void applyPresetValues (const FactoryPreset::Values& values);
    void applyNormalised (juce::RangedAudioParameter& parameter, float target);
    void setCurrentPreset (const juce::String& name);
    void setRecord (juce::String name, std::map<juce::String, float> values);
    std::map<juce::String, float> currentNormalisedValues() const;

    juce::AudioProcessorValueTreeState& parameters;
    UserPresets userPresets;
    std::vector<FactoryPreset> factoryPresets;

    // Guards the two below: host threads save and restore them with the state.
    mutable std::mutex recordLock;
    juce::String currentPresetName;
    std::map<juce::String, float> loadedValues;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
} // namespace kelm::core
