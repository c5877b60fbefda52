#include "ParameterValues.h"
#include "Vst3PresetFile.h"
#include "hosting/HostedPlugin.h"
#include "hosting/ScopedConfigHome.h"
#include "plugins/delay/processor/FactoryPresets.h"
#include "plugins/delay/processor/Processor.h"

#include <gtest/gtest.h>


// The factory presets as the build writes them for hosts' preset browsers, loaded the way a host
// loads a .vstpreset file: through the VST3 SDK's preset reader into the component and the edit
// controller of the built module.
namespace
{
using kelm::hosting::HostedPlugin;
using kelm::vstpresets::Vst3PresetFile;

const juce::File bundle (KELM_DELAY_BUNDLE);
const juce::File presetFolder (KELM_DELAY_VSTPRESETS);

/** What a host does with a .vstpreset file: the SDK's reader checks the class ID and hands the
    component state to the component and the edit controller. */
bool loadPresetFile (HostedPlugin& plugin, const juce::MemoryBlock& file)
{
    struct Loader : juce::ExtensionsVisitor
    {
        const juce::MemoryBlock& content;
        bool loaded = false;

        explicit Loader (const juce::MemoryBlock& fileContent) : content (fileContent) {}
        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (content); }
    };

    Loader loader (file);
    plugin.getInstance().getExtensions (loader);
    return loader.loaded;
}

TEST (Vst3PresetFiles, OneFilePerFactoryPreset)
{
    const auto presets = kelm::plugins::kelmdelay::makeFactoryPresets();
    const auto files = presetFolder.findChildFiles (juce::File::findFiles, false, "*.vstpreset");
    EXPECT_EQ ((size_t) files.size(), presets.size());
    for (const auto& preset : presets)
        EXPECT_TRUE (presetFolder.getChildFile (Vst3PresetFile::fileNameFor (preset.name)).existsAsFile()) << preset.name;
}

TEST (Vst3PresetFiles, EachGivesExactlyItsPresetsValues)
{
    const kelm::hosting::ScopedConfigHome configHome;
    // Each file is loaded far from its preset, with bypass on, as a project may leave the plug-in.
    kelm::plugins::kelmdelay::Processor elsewhere;
    for (auto* parameter : elsewhere.getParameters())
        parameter->setValueNotifyingHost (1.0f);
    juce::MemoryBlock everythingUp;
    elsewhere.getStateInformation (everythingUp);

    HostedPlugin plugin (bundle);
    for (const auto& preset : kelm::plugins::kelmdelay::makeFactoryPresets())
    {
        SCOPED_TRACE (preset.name);
        plugin.setComponentState (everythingUp);
        ASSERT_EQ (plugin.findParameter ("bypass").getValue(), 1.0f);

        juce::MemoryBlock file;
        ASSERT_TRUE (presetFolder.getChildFile (Vst3PresetFile::fileNameFor (preset.name)).loadFileAsData (file));
        ASSERT_TRUE (loadPresetFile (plugin, file));

        // A preset file is a whole state, so bypass returns to off with it.
        kelm::plugins::kelmdelay::Processor fresh;
        ASSERT_TRUE (fresh.getPresetManager().loadPreset (preset.name));
        const auto expected = kelm::test::normalisedValues (fresh);
        // JUCE's hosting keeps its own copy of the values and does not read them back after a
        // preset file, as other hosts do; what the plug-in now holds comes back with its state.
        HostedPlugin reopened (bundle);
        ASSERT_TRUE (reopened.restoreState (plugin.saveState()));
        for (const auto& parameter : reopened.describeParameters())
            EXPECT_NEAR (reopened.findParameter (parameter.hostId).getValue(), expected.at (parameter.pluginId), 1.0e-6f)
                << parameter.pluginId;
    }
}

TEST (Vst3PresetFiles, AFileForAnotherPluginIsRefused)
{
    juce::MemoryBlock file;
    ASSERT_TRUE (presetFolder.getChildFile (Vst3PresetFile::fileNameFor ("Guitar - Dub Tape")).loadFileAsData (file));
    // The controller's class ID in place of the audio module's.
    std::memcpy (static_cast<char*> (file.getData()) + 8, "ABCDEF011234ABCD", 16);

    HostedPlugin plugin (bundle);
    EXPECT_FALSE (loadPresetFile (plugin, file));
}
} // namespace
