/*
 * Implements `kelmhost render`. It checks the options and picks a source: an input file, a
 * one-sample impulse or a generated demo phrase. It then loads the plug-in at the chosen sample
 * rate and block size, applies the preset and settings, and renders block by block. Each block
 * goes to a WAV writer and, with --png, to a waveform plot. The output files are committed only at
 * the end, after the WAV is closed and the plot is written.
 */
#include "RenderCommand.h"

#include "CommandLine.h"
#include "PluginSettings.h"
#include "hosting/DemoPhrase.h"
#include "hosting/HostError.h"
#include "hosting/HostedPlugin.h"
#include "hosting/InputFile.h"
#include "hosting/OutputFile.h"
#include "hosting/ProgressBar.h"
#include "hosting/Renderer.h"
#include "hosting/WavWriter.h"
#include "hosting/WaveformPlot.h"
#include "plugins/delay/dsp/DelayModel.h"

#include <iostream>
#include <optional>

namespace kelm::kelmhost
{
using namespace kelm::hosting;

namespace
{
    constexpr double minSampleRate = 8000.0, maxSampleRate = 384000.0, defaultSampleRate = 48000.0;
    constexpr int maxBlockSize = 65536, defaultBlockSize = 512;
    constexpr double minBpm = 1.0, maxBpm = 999.0, defaultBpm = 120.0;
    constexpr double maxSeconds = 3600.0;
    constexpr double progressBarAboveSeconds = 5.0;

    // Without an input, the rate is --sr or 48000. With an input, the input's rate rules: an equal
    // --sr passes, a different one throws, and with no --sr the input's rate is used once it is
    // checked to be within 8000 to 384000. For example, a 44100 Hz file renders at 44100, but
    // adding --sr 48000 throws.
    double sampleRateFor (const CommandLine& line, const std::optional<InputFile>& input)
    {
        const auto rate = line.number ("--sr", defaultSampleRate, minSampleRate, maxSampleRate);
        if (! input.has_value() || (line.has ("--sr") && rate == input->getSampleRate()))
            return rate;

        const auto inputRate = juce::String (input->getSampleRate()).toStdString();
        if (line.has ("--sr"))
            throw HostError ("--sr differs from the input's " + inputRate + " Hz; kelmhost does not resample");
        if (input->getSampleRate() < minSampleRate || input->getSampleRate() > maxSampleRate)
            throw HostError ("the input's sample rate " + inputRate + " Hz is outside 8000 to 384000");
        return input->getSampleRate();
    }

    juce::AudioBuffer<float> impulse()
    {
        // This is one sample long with 1.0 on both channels. The render's length then comes from
        // the tail.
        juce::AudioBuffer<float> buffer (2, 1);
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, 1.0f);
        return buffer;
    }

    juce::String plotTitle (const juce::String& pluginName, const juce::String& sourceName,
                            const PluginSettings& settings, double sampleRate)
    {
        juce::StringArray parts { pluginName, sourceName };
        parts.addArray (settings.describe());
        parts.add (juce::String (sampleRate, 0) + " Hz");
        return parts.joinIntoString ("  \xc2\xb7  ");
    }
} // namespace

int RenderCommand::run (const juce::StringArray& arguments)
{
    const CommandLine line (arguments, { "PLUGIN" },
                            { { "--out", true }, { "--in", true }, { "--impulse", false }, { "--preset", true },
                              { "--set", true },
                              { "--bpm", true }, { "--sr", true }, { "--block", true }, { "--seconds", true },
                              { "--png", true } });

    // This check comes first, so nothing is opened or loaded without an output target.
    if (! line.has ("--out"))
        throw HostError ("render needs --out FILE");
    if (line.has ("--in") && line.has ("--impulse"))
        throw HostError ("--in and --impulse cannot be used together");

    // The settings are parsed early, so a malformed --set fails before any file or plug-in is
    // opened.
    const PluginSettings settings (line);
    const auto blockSize = line.integer ("--block", defaultBlockSize, 1, maxBlockSize);
    const auto bpm = line.number ("--bpm", defaultBpm, minBpm, maxBpm);

    std::optional<InputFile> input;
    if (line.has ("--in"))
        input.emplace (CommandLine::file (line.text ("--in")));
    // The sample rate may depend on the input file, so the input is opened before this.
    const auto sampleRate = sampleRateFor (line, input);

    OutputFile wavFile (CommandLine::file (line.text ("--out")));
    std::optional<OutputFile> pngFile;
    if (line.has ("--png"))
        pngFile.emplace (CommandLine::file (line.text ("--png")));

    // Declared at function scope, the generated buffer lives until the render below has finished.
    juce::AudioBuffer<float> generated;
    juce::String sourceName;
    Renderer::Source source;
    if (input.has_value())
    {
        source = input->source();
        sourceName = CommandLine::file (line.text ("--in")).getFileName();
    }
    else
    {
        generated = line.has ("--impulse") ? impulse() : DemoPhrase::create (sampleRate, bpm);
        source = Renderer::playBuffer (generated);
        sourceName = line.has ("--impulse") ? "impulse" : "demo phrase";
    }

    // The channel count follows the source, and the impulse gives 2.
    const auto numChannels = input.has_value() ? input->getNumChannels() : generated.getNumChannels();
    const auto sourceSamples = input.has_value() ? input->getLength() : (juce::int64) generated.getNumSamples();

    HostedPlugin plugin (CommandLine::plugin (line.positional (0)), sampleRate, blockSize);
    plugin.setChannels (numChannels);
    settings.applyTo (plugin);

    // Without --seconds the echoes ring out for the plug-in's tail, within the bounds the delay
    // reports its own in.
    namespace model = plugins::kelmdelay::model;
    // The default length is the source length plus the clamped tail. For example, 96000 samples at
    // 48000 Hz with a 3 s tail, if that tail is within the bounds, gives 5 s. An explicit
    // --seconds must be from 0.001 to 3600.
    const auto tail = juce::jlimit (model::shortestTailSeconds, model::longestTailSeconds,
                                    plugin.getInstance().getTailLengthSeconds());
    const auto seconds = line.number ("--seconds", (double) sourceSamples / sampleRate + tail, 1.0e-3, maxSeconds);

    Renderer::Settings renderSettings;
    renderSettings.sampleRate = sampleRate;
    renderSettings.blockSize = blockSize;
    renderSettings.bpm = bpm;
    renderSettings.numChannels = numChannels;
    // The sample count is always at least 1. For example, 5 s at 48000 Hz gives 240000.
    renderSettings.numSamples = juce::jmax ((juce::int64) 1, (juce::int64) std::llround (seconds * sampleRate));

    WavWriter wav (wavFile.getFile(), sampleRate, numChannels);
    // The plot is sized for the whole render, but it is fed only when --png was given.
    WaveformPlot plot (renderSettings.numSamples, sampleRate, numChannels);
    {
        // The bar appears only for renders longer than 5 s. This inner scope ends it before the
        // WAV is closed and the result is printed.
        ProgressBar progress (seconds > progressBarAboveSeconds);
        Renderer::render (
            plugin.getInstance(), renderSettings, source,
            [&] (const juce::AudioBuffer<float>& block)
            {
                wav.write (block);
                if (pngFile.has_value())
                    plot.add (block);
            },
            [&] (double fraction) { progress.update (fraction); });
    }
    // The WAV is closed before any commit so that its file is complete.
    wav.close();

    if (pngFile.has_value())
        plot.writePng (pngFile->getFile(), plotTitle (plugin.getInstance().getName(), sourceName, settings, sampleRate));

    // The commits come only after every write has succeeded.
    wavFile.commit();
    if (pngFile.has_value())
        pngFile->commit();

    std::cout << "Rendered " << juce::String (seconds, 2) << " s of " << sourceName << " at " << sampleRate
              << " Hz through " << plugin.getInstance().getName() << " to " << wavFile.getTarget().getFullPathName()
              << "\n";
    return 0;
}
} // namespace kelm::kelmhost
