#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace kelm::hosting
{
/** Plays audio through a plug-in block by block with a running transport, as a DAW does when
    it bounces a track. Audio streams in and out, so the length is not bounded by memory. */
class Renderer
{
public:
    struct Settings
    {
        double sampleRate = 48000.0;
        int blockSize = 512;
        double bpm = 120.0;
        int numChannels = 2;
        /** Length of the result; past the end of the source the plug-in gets silence. */
        juce::int64 numSamples = 0;
    };

    /** Fills a cleared block with the source's samples from a position; may leave it silent. */
    using Source = std::function<void (juce::AudioBuffer<float>& block, juce::int64 position)>;
    /** Takes each processed block, in order. */
    using Sink = std::function<void (const juce::AudioBuffer<float>& block)>;
    /** Told the fraction done after every block. */
    using Progress = std::function<void (double)>;

    /** The plug-in must already have the channel layout and its parameters set; it is prepared
        here and released afterwards. */
    static void render (juce::AudioPluginInstance& plugin, const Settings& settings, const Source& source,
                        const Sink& sink, const Progress& progress = {});

    /** A source that plays a buffer once. The buffer must outlive the source. */
    static Source playBuffer (const juce::AudioBuffer<float>& buffer);
};
} // namespace kelm::hosting
