/*
 * Checks the built LV2 bundle in two ways. First, lilv reads its metadata from LV2_PATH: the
 * parameters with their ranges, defaults and units, the sync scale points, the factory presets,
 * the designated bypass and latency ports, a single X11 UI and the library's exported symbols.
 * Second, the bundle is loaded through the hosting layer and compared with the VST3 build, using
 * identical renders, matching state blocks, exact preset values and parameter defaults as an LV2
 * host shows them. LilvBundle owns a lilv world, and every node it hands out is wrapped so that
 * lilv_node_free releases it. A global test environment built from the bundle folder and a test
 * home is registered at static initialisation, so it is set up before any test runs.
 */
#include "BuildLv2Path.h"
#include "hosting/HostedPlugin.h"
#include "hosting/Renderer.h"
#include "plugins/delay/dsp/DelayModel.h"
#include "plugins/delay/processor/FactoryPresets.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include <map>
#include <vector>
#include <memory>

// The built LV2 bundle, as an LV2 host lists it through lilv and loads it through JUCE's LV2
// hosting.
namespace
{
// GoogleTest takes ownership of the environment, and the returned pointer is kept only to force
// registration.
[[maybe_unused]] auto* const lv2Paths =
    ::testing::AddGlobalTestEnvironment (new kelm::test::BuildLv2Path (KELM_DELAY_LV2_FOLDER, KELM_LV2_TEST_HOME));

using kelm::hosting::HostedPlugin;
using kelm::hosting::PluginLocation;
using kelm::hosting::Renderer;
namespace model = kelm::plugins::kelmdelay::model;

const juce::String pluginUri (KELM_DELAY_LV2_URI);
const juce::File vst3Bundle (KELM_DELAY_BUNDLE);

// Vocabulary prefixes, joined with local names such as "minimum" or "scalePoint".
constexpr auto lv2 = "http://lv2plug.in/ns/lv2core#";
constexpr auto atom = "http://lv2plug.in/ns/ext/atom#";
constexpr auto units = "http://lv2plug.in/ns/extensions/units#";

/** The bundle as lilv reads it from LV2_PATH. */
class LilvBundle
{
public:
    LilvBundle() : world (lilv_world_new(), lilv_world_free)
    {
        // Reads every bundle on LV2_PATH, so the delay is found only if the environment's path
        // points at the build.
        lilv_world_load_all (world.get());
        const auto uri = node (lilv_new_uri (world.get(), pluginUri.toRawUTF8()));
        // plugin stays null when the URI is not listed; each test asserts on that before going
        // further. The pointer belongs to the world and lives as long as it does.
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), uri.get());
        // lilv reads a plug-in's own data files on first use.
        if (plugin != nullptr)
            lilv_node_free (lilv_plugin_get_name (plugin));
    }

    using Node = std::unique_ptr<LilvNode, decltype (&lilv_node_free)>;

    // A null raw pointer yields an empty Node, which compares equal to nullptr in the callers
    // below.
    Node node (LilvNode* raw) const { return { raw, lilv_node_free }; }
    Node uri (const juce::String& text) const { return node (lilv_new_uri (world.get(), text.toRawUTF8())); }

    /** One object of a subject's property, or null. */
    Node get (const LilvNode* subject, const juce::String& property) const
    {
        return node (lilv_world_get (world.get(), subject, uri (property).get(), nullptr));
    }

    juce::String text (const LilvNode* subject, const juce::String& property) const
    {
        const auto value = get (subject, property);
        // A missing property reads as an empty string, so an absent unit matches the null-unit
        // expectation.
        return value == nullptr ? juce::String() : juce::String::fromUTF8 (lilv_node_as_string (value.get()));
    }

    float number (const LilvNode* subject, const juce::String& property) const
    {
        const auto value = get (subject, property);
        // A missing property reads as NaN, so EXPECT_FLOAT_EQ fails instead of matching 0.
        return value == nullptr ? std::nanf ("") : lilv_node_as_float (value.get());
    }

    /** The scale points of a parameter, by value. */
    std::map<int, juce::String> scalePoints (const LilvNode* parameter) const
    {
        std::map<int, juce::String> points;
        // The collection returned by lilv is the caller's to free, which happens once the loop is
        // done.
        auto* nodes = lilv_world_find_nodes (world.get(), parameter, uri (juce::String (lv2) + "scalePoint").get(), nullptr);
        LILV_FOREACH (nodes, i, nodes)
        {
            const auto* point = lilv_nodes_get (nodes, i);
            // The key is the rdf:value truncated to an int. A second point with the same value
            // would overwrite the first, and the size check then catches the loss.
            points[(int) number (point, "http://www.w3.org/1999/02/22-rdf-syntax-ns#value")] =
                text (point, "http://www.w3.org/2000/01/rdf-schema#label");
        }
        lilv_nodes_free (nodes);
        return points;
    }

    juce::StringArray presetLabels() const
    {
        juce::StringArray labels;
        // Preset subjects related to the plug-in; each one's label is only available once its own
        // resource has been loaded.
        auto* presets = lilv_plugin_get_related (plugin, uri ("http://lv2plug.in/ns/ext/presets#Preset").get());
        LILV_FOREACH (nodes, i, presets)
        {
            const auto* preset = lilv_nodes_get (presets, i);
            lilv_world_load_resource (world.get(), preset);
            labels.add (text (preset, "http://www.w3.org/2000/01/rdf-schema#label"));
        }
        lilv_nodes_free (presets);
        return labels;
    }

    // Public, so that tests can assert the plug-in was found.
    const LilvPlugin* plugin = nullptr;

private:
    std::unique_ptr<LilvWorld, decltype (&lilv_world_free)> world;
};

// unit is null for parameters that must carry no units:unit property at all.
struct ParameterCase
{
    const char* id;
    const char* label;
    const char* range;
    float minimum, maximum, defaultValue;
    const char* unit;
};

TEST (Lv2Bundle, LilvListsEachParameterWithItsRangeDefaultAndUnit)
{
    const LilvBundle bundle;
    ASSERT_NE (bundle.plugin, nullptr) << pluginUri.toStdString() << " not found in LV2_PATH";
    EXPECT_STREQ (lilv_node_as_uri (lilv_plugin_class_get_uri (lilv_plugin_get_class (bundle.plugin))),
                  "http://lv2plug.in/ns/lv2core#DelayPlugin");

    // sync runs over the integer indices 0 to 12. The two switches are booleans from 0 to 1 that
    // default to off.
    const ParameterCase expected[] = {
        { "time", "Time", "Float", model::time.min, model::time.max, model::time.defaultValue, "ms" },
        { "sync", "Sync", "Int", 0.0f, 12.0f, 0.0f, nullptr },
        { "feedback", "Feedback", "Float", model::feedback.min, model::feedback.max, model::feedback.defaultValue, "pc" },
        { "tone", "Tone", "Float", model::tone.min, model::tone.max, model::tone.defaultValue, "hz" },
        { "pingpong", "Ping-Pong", "Bool", 0.0f, 1.0f, 0.0f, nullptr },
        { "mix", "Mix", "Float", model::mix.min, model::mix.max, model::mix.defaultValue, "pc" },
        { "bypass", "Bypass", "Bool", 0.0f, 1.0f, 0.0f, nullptr },
    };

    for (const auto& parameter : expected)
    {
        SCOPED_TRACE (parameter.id);
        // Each parameter's subject is the plug-in URI followed by ":" and the parameter ID, e.g.
        // ":feedback".
        const auto subject = bundle.uri (pluginUri + ":" + parameter.id);
        EXPECT_EQ (bundle.text (subject.get(), "http://www.w3.org/1999/02/22-rdf-syntax-ns#type"),
                   juce::String (lv2) + "Parameter");
        EXPECT_EQ (bundle.text (subject.get(), "http://www.w3.org/2000/01/rdf-schema#label"), parameter.label);
        EXPECT_EQ (bundle.text (subject.get(), "http://www.w3.org/2000/01/rdf-schema#range"),
                   juce::String (atom) + parameter.range);
        EXPECT_FLOAT_EQ (bundle.number (subject.get(), juce::String (lv2) + "minimum"), parameter.minimum);
        EXPECT_FLOAT_EQ (bundle.number (subject.get(), juce::String (lv2) + "maximum"), parameter.maximum);
        EXPECT_FLOAT_EQ (bundle.number (subject.get(), juce::String (lv2) + "default"), parameter.defaultValue);
        EXPECT_EQ (bundle.text (subject.get(), juce::String (units) + "unit"),
                   parameter.unit == nullptr ? juce::String() : juce::String (units) + parameter.unit);
    }
}

TEST (Lv2Bundle, SyncListsEveryNoteValueAtItsStoredIndex)
{
    const LilvBundle bundle;
    ASSERT_NE (bundle.plugin, nullptr);
    const auto points = bundle.scalePoints (bundle.uri (pluginUri + ":sync").get());

    // Matching the size first means that every note being found at its index also rules out extra
    // points.
    ASSERT_EQ (points.size(), model::noteValues.size());
    for (const auto& note : model::noteValues)
        EXPECT_EQ (points.at (model::indexOf (note.sync)), note.label);
}

TEST (Lv2Bundle, ListsTheFactoryPresetsTheHostsControlsAndTheEditor)
{
    const LilvBundle bundle;
    ASSERT_NE (bundle.plugin, nullptr);

    auto listed = bundle.presetLabels();
    auto factory = kelm::core::namesOf (kelm::plugins::kelmdelay::makeFactoryPresets());
    // Both lists are sorted case-sensitively (false means do not ignore case) before comparing,
    // because lilv's listing order is not the factory order.
    listed.sort (false);
    factory.sort (false);
    EXPECT_EQ (listed, factory);

    // The host's bypass switch and the latency it reads: designated ports.
    const auto designation = [&] (const char* name)
    {
        const auto uri = bundle.uri (juce::String (lv2) + name);
        return lilv_plugin_get_port_by_designation (bundle.plugin, nullptr, uri.get());
    };
    EXPECT_NE (designation ("enabled"), nullptr);
    EXPECT_NE (designation ("latency"), nullptr);

    // The editor, as an X11 UI.
    auto* uis = lilv_plugin_get_uis (bundle.plugin);
    // Exactly one UI, and it must be of the X11 type.
    ASSERT_EQ (lilv_uis_size (uis), 1u);
    const auto x11 = bundle.uri ("http://lv2plug.in/ns/extensions/ui#X11UI");
    EXPECT_TRUE (lilv_ui_is_a (lilv_uis_get (uis, lilv_uis_begin (uis)), x11.get()));
    lilv_uis_free (uis);
}

TEST (Lv2Bundle, LibraryExportsItsTwoDescriptorsOnly)
{
    // JUCE's copy of lilv inside would otherwise bind to the host's own.
    const auto library = juce::File (KELM_DELAY_LV2_FOLDER).getChildFile ("KelmDelay.lv2").getChildFile ("libKelmDelay.so");
    // Needs nm on PATH. -D with --defined-only lists only the symbols the library itself exports
    // dynamically, one name per line.
    juce::ChildProcess nm;
    ASSERT_TRUE (nm.start (juce::StringArray { "nm", "-D", "--defined-only", "--format=just-symbols", library.getFullPathName() }));
    auto symbols = juce::StringArray::fromLines (nm.readAllProcessOutput().trim());
    symbols.sort (false);
    // Any export beyond these two descriptors makes the sorted lists differ.
    EXPECT_EQ (symbols, juce::StringArray ({ "lv2_descriptor", "lv2ui_descriptor" }));
}

/** A value as each format's host shows it: LV2 hosts show a sync choice by its number. */
struct Setting
{
    // The same value written in each host's text form, e.g. sync "1/4" for VST3 and its index "3"
    // for LV2.
    const char* id;
    const char* vst3Text;
    const char* lv2Text;
};

/** The delay's output for an impulse and a short noise burst, through one format. */
juce::AudioBuffer<float> render (HostedPlugin& plugin, const std::vector<Setting>& settings)
{
    // Values are set as text, the way a host user would enter them, and the LV2 instance gets the
    // numeric form.
    for (const auto& setting : settings)
        plugin.setParameter (setting.id, plugin.isLv2() ? setting.lv2Text : setting.vst3Text);

    // One second of stereo at 48 kHz: an impulse at sample 0, then 480 samples (10 ms) of noise
    // from sample 2000 to 2479.
    juce::AudioBuffer<float> input (2, 48000);
    input.clear();
    input.setSample (0, 0, 1.0f);
    input.setSample (1, 0, 1.0f);
    // The fixed seed gives both formats' renders the same noise, because each render call makes
    // its own generator.
    juce::Random random (3);
    for (int i = 2000; i < 2480; ++i)
        for (int channel = 0; channel < 2; ++channel)
            input.setSample (channel, i, random.nextFloat() - 0.5f);

    Renderer::Settings renderSettings;
    // At 133 BPM a synced quarter note lasts 60000 / 133, about 451.1 ms, rather than the 500 ms
    // of 120 BPM.
    renderSettings.bpm = 133.0;
    renderSettings.numSamples = input.getNumSamples();
    juce::AudioBuffer<float> output (2, input.getNumSamples());
    int written = 0;
    // Blocks arrive in order and are appended at the running offset written, filling output from
    // its start.
    Renderer::render (plugin.getInstance(), renderSettings, Renderer::playBuffer (input),
                      [&] (const juce::AudioBuffer<float>& block)
                      {
                          for (int channel = 0; channel < 2; ++channel)
                              output.copyFrom (channel, written, block, channel, 0, block.getNumSamples());
                          written += block.getNumSamples();
                      });
    return output;
}

TEST (Lv2Hosting, RendersWhatTheVst3Renders)
{
    // Cases: all defaults; free settings; a synced quarter note with ping-pong; a dotted eighth at
    // full mix with bypass on.
    const std::vector<Setting> cases[] = {
        {},
        { { "time", "120", "120" }, { "feedback", "80", "80" }, { "tone", "2000", "2000" }, { "mix", "50", "50" } },
        { { "sync", "1/4", "3" }, { "pingpong", "On", "On" }, { "feedback", "60", "60" } },
        { { "sync", "1/8.", "8" }, { "mix", "100", "100" }, { "bypass", "On", "On" } },
    };

    for (size_t index = 0; index < std::size (cases); ++index)
    {
        SCOPED_TRACE ("case " + std::to_string (index));
        HostedPlugin viaLv2 (PluginLocation::lv2 (pluginUri), 48000.0, 512);
        HostedPlugin viaVst3 (vst3Bundle, 48000.0, 512);
        const auto lv2Output = render (viaLv2, cases[index]);
        const auto vst3Output = render (viaVst3, cases[index]);

        // error is the largest sample difference between the formats. latePeak is the VST3
        // output's peak after sample 4000, well past the burst's end at 2479.
        float error = 0.0f, latePeak = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < lv2Output.getNumSamples(); ++i)
            {
                error = std::max (error, std::abs (lv2Output.getSample (channel, i) - vst3Output.getSample (channel, i)));
                if (i > 4000)
                    latePeak = std::max (latePeak, std::abs (vst3Output.getSample (channel, i)));
            }
        }
        // The formats must agree to within 1e-6 on every sample.
        EXPECT_LE (error, 1.0e-6f);
        // Past the input the output is echoes, or silence when bypassed.
        EXPECT_EQ (latePeak > 0.01f, index != 3) << latePeak;
    }
}

/** A parameter's value in its own units as an LV2 host shows it. */
float shownValue (const juce::HostedAudioProcessorParameter& parameter)
{
    // Switches read 1 for "On" and 0 for "Off", and any other text is parsed as a number, e.g.
    // "480" gives 480.
    const auto text = parameter.getCurrentValueAsText();
    return text == "On" ? 1.0f : text == "Off" ? 0.0f : text.getFloatValue();
}

std::map<juce::String, float> shownValues (const HostedPlugin& plugin)
{
    std::map<juce::String, float> values;
    // The const_cast is needed because getInstance is reached through a non-const HostedPlugin.
    auto& instance = const_cast<HostedPlugin&> (plugin).getInstance();
    for (int index = 0; index < instance.getParameters().size(); ++index)
        if (const auto* parameter = instance.getHostedParameter (index); plugin.pluginIdOf (*parameter).isNotEmpty())
            values[plugin.pluginIdOf (*parameter)] = shownValue (*parameter);
    return values;
}

/** The processor's own state block inside an LV2 host's state: Base64 in the client's property. */
juce::MemoryBlock blockInLv2State (const juce::MemoryBlock& turtle)
{
    const auto text = turtle.toString();
    // The block sits in the Turtle text as a quoted literal after this property, and the first
    // pair of quotes after the property delimits it.
    const auto property = "<" + pluginUri + ":StateString>";
    EXPECT_TRUE (text.contains (property)) << text;
    juce::MemoryBlock block;
    block.fromBase64Encoding (text.fromFirstOccurrenceOf (property, false, false)
                                  .fromFirstOccurrenceOf ("\"", false, false)
                                  .upToFirstOccurrenceOf ("\"", false, false));
    return block;
}

/** The component's block inside JUCE's VST3 host state. */
juce::MemoryBlock blockInVst3State (const juce::MemoryBlock& state)
{
    // If the state is not JUCE XML the block stays empty, and the size assertion in the caller
    // then fails.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    juce::MemoryBlock block;
    if (xml != nullptr)
        block.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {}));
    return block;
}

TEST (Lv2Hosting, StateRoundTripsAsTheBlockTheVst3Stores)
{
    // sync "1/8" is index 4 in LV2 text, which is why the restored value below is expected to be
    // 4.
    const std::vector<Setting> settings { { "time", "480", "480" }, { "sync", "1/8", "4" }, { "feedback", "70", "70" },
                                          { "tone", "3000", "3000" }, { "pingpong", "On", "On" }, { "mix", "40", "40" } };
    HostedPlugin viaLv2 (PluginLocation::lv2 (pluginUri));
    HostedPlugin viaVst3 (vst3Bundle);
    for (const auto& setting : settings)
    {
        viaLv2.setParameter (setting.id, setting.lv2Text);
        viaVst3.setParameter (setting.id, setting.vst3Text);
    }

    const auto state = viaLv2.saveState();
    HostedPlugin reopened (PluginLocation::lv2 (pluginUri));
    // The state is restored into a fresh instance, so the shown values can only come from the
    // saved state.
    ASSERT_TRUE (reopened.restoreState (state));
    const auto values = shownValues (reopened);
    // bypass is never set, so it must come back at its default of 0.
    const std::map<juce::String, float> expected { { "time", 480.0f }, { "sync", 4.0f }, { "feedback", 70.0f }, { "tone", 3000.0f },
                                                   { "pingpong", 1.0f }, { "mix", 40.0f }, { "bypass", 0.0f } };
    EXPECT_EQ (values, expected);

    // The VST3 wrapper appends data of its own after the processor's block.
    const auto lv2Block = blockInLv2State (state);
    const auto vst3Block = blockInVst3State (viaVst3.saveState());
    // A non-empty block keeps the prefix comparison from passing trivially.
    ASSERT_GT (lv2Block.getSize(), 0u);
    ASSERT_GE (vst3Block.getSize(), lv2Block.getSize());
    // Only the VST3 block's first lv2Block.getSize() bytes are compared, because the wrapper's
    // trailing data follows them.
    EXPECT_EQ (juce::MemoryBlock (vst3Block.getData(), lv2Block.getSize()), lv2Block);

    // Eleven bytes of plain text must be rejected and not applied.
    EXPECT_FALSE (reopened.restoreState (juce::MemoryBlock ("not a state", 11)));
}

TEST (Lv2Hosting, EveryListedPresetLoadsExactlyItsValues)
{
    HostedPlugin plugin (PluginLocation::lv2 (pluginUri));
    // Values that a preset leaves unset must fall back to these.
    const std::map<juce::String, float> defaults { { "time", model::time.defaultValue }, { "sync", 0.0f },
                                                   { "feedback", model::feedback.defaultValue },
                                                   { "tone", model::tone.defaultValue }, { "pingpong", 0.0f },
                                                   { "mix", model::mix.defaultValue }, { "bypass", 0.0f } };

    for (const auto& preset : kelm::plugins::kelmdelay::makeFactoryPresets())
    {
        SCOPED_TRACE (preset.name);
        // Feedback is pushed off its default before each load, so a preset that does not set
        // feedback must still reset it rather than keep 90.
        plugin.setParameter ("feedback", "90");
        ASSERT_TRUE (plugin.loadListedPreset (preset.name));

        // Expected values are the defaults overlaid with the preset's own values.
        auto expected = defaults;
        for (const auto& [id, value] : preset.values)
            expected[id] = value;
        const auto shown = shownValues (plugin);
        // A 0.01 tolerance covers the rounding of values parsed back from shown text.
        for (const auto& [id, value] : expected)
            EXPECT_NEAR (shown.at (id), value, 0.01f) << id;
    }
    // Asking for an unlisted name must fail.
    EXPECT_FALSE (plugin.loadListedPreset ("No Such Preset"));
}

TEST (Lv2Hosting, ParametersShowInTheirOwnUnitsWithTheHostsBypass)
{
    const HostedPlugin plugin (PluginLocation::lv2 (pluginUri));
    std::map<juce::String, juce::String> defaults;
    int hostBypasses = 0;
    // Defaults are collected as host-facing text, and each parameter flagged as the host's bypass
    // is counted.
    for (const auto& parameter : plugin.describeParameters())
    {
        defaults[parameter.pluginId] = parameter.defaultText;
        hostBypasses += parameter.isBypass ? 1 : 0;
    }

    EXPECT_EQ (defaults["time"], "350");
    EXPECT_EQ (defaults["tone"], "8000");
    EXPECT_EQ (defaults["pingpong"], "Off");
    EXPECT_EQ (defaults["bypass"], "Off");
    EXPECT_EQ (hostBypasses, 1) << "the lv2:enabled port is the host's bypass";
}
} // namespace
