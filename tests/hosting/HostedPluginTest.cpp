/*
 * Loads the built delay bundle through JUCE's VST3 hosting by way of HostedPlugin, and checks what
 * a host sees. This covers parameter order, VST3 IDs, names, default texts and step counts, the
 * text round trip, dry pass-through at several block sizes, which bus layouts are accepted, and
 * how setParameter and ParameterText read typed text. Each test loads its own instance.
 */
#include "hosting/HostError.h"
#include "hosting/HostedPlugin.h"
#include "hosting/ParameterText.h"
#include "hosting/Renderer.h"

#include <gtest/gtest.h>

// The built module loaded through JUCE's VST3 hosting, as a DAW loads it.
namespace
{
using kelm::hosting::HostedPlugin;
using kelm::hosting::HostError;
using kelm::hosting::ParameterText;
using kelm::hosting::Renderer;

// The path is fixed at build time by the KELM_DELAY_BUNDLE macro.
const juce::File bundle (KELM_DELAY_BUNDLE);

struct ParameterCase
{
    const char* pluginId;
    const char* vst3Id;
    const char* name;
    const char* defaultText;
    int numSteps;
};

TEST (HostedDelay, ShowsSevenParametersInHostOrderWithBypassLast)
{
    // Hosts store the VST3 IDs in their projects, so they are pinned here.
    const ParameterCase expected[] = {
        { "time", "3560141", "Time", "350 ms", 0 },
        { "sync", "3545755", "Sync", "off", 13 },
        { "feedback", "1955982213", "Feedback", "35 %", 0 },
        { "tone", "3565938", "Tone", "8.0 kHz", 0 },
        { "pingpong", "1720127594", "Ping-Pong", "Off", 2 },
        { "mix", "108124", "Mix", "25 %", 0 },
        { "bypass", "773352680", "Bypass", "Off", 2 },
    };

    const HostedPlugin plugin (bundle, 48000.0, 512);
    const auto parameters = plugin.describeParameters();

    ASSERT_EQ (parameters.size(), std::size (expected));
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        SCOPED_TRACE (expected[i].pluginId);
        EXPECT_EQ (parameters[i].pluginId, expected[i].pluginId);
        EXPECT_EQ (parameters[i].hostId, expected[i].vst3Id);
        // The ID derived from the plugin ID must match what the loaded module reports, so callers
        // can compute it without loading the module.
        EXPECT_EQ (parameters[i].hostId, HostedPlugin::vst3IdForPluginId (expected[i].pluginId));
        EXPECT_EQ (parameters[i].name, expected[i].name);
        EXPECT_EQ (parameters[i].defaultText, expected[i].defaultText);
        EXPECT_EQ (parameters[i].numSteps, expected[i].numSteps);
        EXPECT_EQ (parameters[i].isBypass, i == parameters.size() - 1);
    }
}

TEST (HostedDelay, EveryValueTextReadsBackThroughVst3)
{
    // What a DAW does when the user types a value it showed: string to value, then value to string.
    HostedPlugin plugin (bundle);
    // For each parameter, 51 normalised points (0, 0.02, … 1) are turned into text, parsed back,
    // and must give the same text again.
    for (auto* parameter : plugin.getInstance().getParameters())
        for (int step = 0; step <= 50; ++step)
        {
            const auto text = parameter->getText ((float) step / 50.0f, 1024);
            EXPECT_EQ (parameter->getText (parameter->getValueForText (text), 1024), text) << parameter->getName (64);
        }
}

/** Renders noise with the mix at 0 and returns the largest difference from the input. */
float passThroughError (int numChannels, int blockSize)
{
    HostedPlugin plugin (bundle, 44100.0, blockSize);
    plugin.setChannels (numChannels);
    // Mix at "0" leaves only the dry signal, so the output should equal the input.
    plugin.setParameter ("mix", "0");

    // The seed differs for each case, for example 2064 for two channels in blocks of 64, and the
    // noise repeats from run to run.
    juce::Random random (numChannels * 1000 + blockSize);
    // 3000 is not a multiple of 64, 512 or 2048.
    juce::AudioBuffer<float> input (numChannels, 3000);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

    Renderer::Settings settings;
    settings.sampleRate = 44100.0;
    settings.blockSize = blockSize;
    settings.numChannels = numChannels;
    settings.numSamples = input.getNumSamples();

    juce::AudioBuffer<float> output (numChannels, input.getNumSamples());
    int written = 0;
    Renderer::render (plugin.getInstance(), settings, Renderer::playBuffer (input),
                      [&] (const juce::AudioBuffer<float>& block)
                      {
                          for (int channel = 0; channel < numChannels; ++channel)
                              output.copyFrom (channel, written, block, channel, 0, block.getNumSamples());
                          written += block.getNumSamples();
                      });

    // Every input sample must come back out, including those in a final partial block.
    EXPECT_EQ (written, input.getNumSamples());
    float error = 0.0f;
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            error = std::max (error, std::abs (output.getSample (channel, i) - input.getSample (channel, i)));
    return error;
}

TEST (HostedDelay, DryMixPassesAudioThroughInMonoAndStereo)
{
    for (const auto channels : { 1, 2 })
        for (const auto blockSize : { 1, 64, 512, 2048 })
        {
            SCOPED_TRACE (juce::String (channels) + " channels, blocks of " + juce::String (blockSize));
            // Allows at most 1e-6 of absolute difference on any sample.
            EXPECT_LE (passThroughError (channels, blockSize), 1.0e-6f);
        }
}

TEST (HostedDelay, RefusesMixedAndLargerLayouts)
{
    HostedPlugin plugin (bundle, 48000.0, 512);

    juce::AudioProcessor::BusesLayout monoToStereo;
    monoToStereo.inputBuses.add (juce::AudioChannelSet::mono());
    monoToStereo.outputBuses.add (juce::AudioChannelSet::stereo());
    // Mono in with stereo out is refused, as is six channels, while one or two matching channels
    // are accepted.
    EXPECT_FALSE (plugin.getInstance().setBusesLayout (monoToStereo));

    EXPECT_THROW (plugin.setChannels (6), HostError);
    EXPECT_NO_THROW (plugin.setChannels (1));
    EXPECT_NO_THROW (plugin.setChannels (2));
}

/** What the user types for a parameter and what should come of it. */
struct SetCase
{
    const char* key;
    const char* text;
    const char* outcome;
};

TEST (ParameterText, SetsValuesFromTheirOwnUnitsAndTexts)
{
    // A key may be the plugin ID, the display name ("Ping-Pong") or the VST3 ID ("3560141").
    // Choice texts match whatever their case, and units are optional. The outcome is the text the
    // parameter shows afterwards.
    const SetCase cases[] = {
        { "time", "500", "500 ms" },      { "time", "2000 ms", "2000 ms" }, { "time", "1", "1.0 ms" },
        { "sync", "1/4", "1/4" },         { "sync", "1/16T", "1/16T" },     { "pingpong", "on", "On" },
        { "Ping-Pong", "OFF", "Off" },    { "mix", "40", "40 %" },          { "mix", "100 %", "100 %" },
        { "tone", "8000", "8.0 kHz" },    { "tone", "12 kHz", "12.0 kHz" }, { "feedback", "95", "95 %" },
        { "3560141", "700", "700 ms" },
    };

    HostedPlugin plugin (bundle, 48000.0, 512);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + "=" + c.text);
        plugin.setParameter (c.key, c.text);
        auto& parameter = plugin.findParameter (c.key);
        EXPECT_EQ (parameter.getText (parameter.getValue(), 256), c.outcome);
    }
}

TEST (ParameterText, RejectsWhatThePluginCannotTake)
{
    // Each outcome only needs to appear somewhere in the error message; the ranges are given in
    // the parameter's own display text.
    const SetCase cases[] = {
        { "colour", "1", "unknown parameter 'colour'" },
        { "time", "2500", "out of range (1.0 ms to 2000 ms)" },
        { "time", "0.5", "out of range" },
        { "feedback", "96", "out of range (0 % to 95 %)" },
        { "mix", "-1", "out of range" },
        { "time", "500 Hz", "the unit is ms" },
        { "mix", "lots", "not a number" },
        { "sync", "1/3", "not one of off, 1/1," },
        { "pingpong", "maybe", "not one of Off, On" },
    };

    HostedPlugin plugin (bundle, 48000.0, 512);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + "=" + c.text);
        try
        {
            plugin.setParameter (c.key, c.text);
            // Getting here means setParameter accepted the text.
            ADD_FAILURE() << "accepted";
        }
        catch (const HostError& error)
        {
            EXPECT_NE (std::string (error.what()).find (c.outcome), std::string::npos) << error.what();
        }
    }
}

TEST (ParameterText, ReadsNumbersWithUnitsAndThousands)
{
    struct Case
    {
        const char* text;
        double value;
        const char* unit;
    };
    // Surrounding spaces are ignored. "kHz" becomes Hz with the value scaled by 1000, so "8.0 kHz"
    // reads as 8000 Hz. A bare "k" suffix scales by 1000 but leaves the unit empty.
    const Case cases[] = { { "350 ms", 350.0, "ms" }, { "8.0 kHz", 8000.0, "Hz" }, { "25 %", 25.0, "%" },
                           { "-1.5", -1.5, "" },      { "8k", 8000.0, "" },        { " 0.50 ms ", 0.5, "ms" } };
    for (const auto& c : cases)
    {
        const auto quantity = ParameterText::parse (c.text);
        ASSERT_TRUE (quantity.has_value()) << c.text;
        EXPECT_DOUBLE_EQ (quantity->value, c.value) << c.text;
        EXPECT_EQ (quantity->unit, c.unit) << c.text;
    }

    // An empty text, a word, a unit before its number and a lone dot all give no quantity.
    for (const auto* text : { "", "off", "ms 5", "." })
        EXPECT_FALSE (ParameterText::parse (text).has_value()) << text;
}
} // namespace
