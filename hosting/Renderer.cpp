/*
 * Drives an offline render one block at a time: a source fills the input, the plug-in processes it
 * with a play head set to the block's start, and a sink takes the result. The play head lives on
 * the stack, so the plug-in is detached from it before render returns.
 */
#include "Renderer.h"

#include "TransportPlayHead.h"

namespace kelm::hosting
{
void Renderer::render (juce::AudioPluginInstance& plugin, const Settings& settings, const Source& source,
                       const Sink& sink, const Progress& progress)
{
    TransportPlayHead playHead (settings.bpm, settings.sampleRate);
    plugin.setPlayHead (&playHead);
    plugin.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    plugin.prepareToPlay (settings.sampleRate, settings.blockSize);

    juce::AudioBuffer<float> block (settings.numChannels, settings.blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < settings.numSamples; position += settings.blockSize)
    {
        // The last block is cut short: 1000 samples in blocks of 512 give blocks of 512 and 488.
        const auto length = (int) std::min ((juce::int64) settings.blockSize, settings.numSamples - position);
        // Resizing with avoidReallocating keeps the buffer's memory when the last block shrinks.
        block.setSize (settings.numChannels, length, false, false, true);
        block.clear();
        source (block, position);

        // Set before processBlock so the plug-in sees the time of this block's first sample.
        playHead.setSamplePosition (position);
        // Cleared for each block because processBlock may leave output events in it.
        midi.clear();
        plugin.processBlock (block, midi);
        sink (block);

        if (progress)
            progress ((double) (position + length) / (double) settings.numSamples);
    }

    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
}

Renderer::Source Renderer::playBuffer (const juce::AudioBuffer<float>& buffer)
{
    return [&buffer] (juce::AudioBuffer<float>& block, juce::int64 position)
    {
        // Example: a 700-sample buffer read with a 512-sample block at position 512 copies 188
        // samples and leaves the rest silent. Past the end the length clamps to zero.
        const auto available = (juce::int64) buffer.getNumSamples() - position;
        const auto length = (int) juce::jlimit ((juce::int64) 0, (juce::int64) block.getNumSamples(), available);
        if (length == 0)
            return;

        const auto channels = std::min (block.getNumChannels(), buffer.getNumChannels());
        for (int channel = 0; channel < channels; ++channel)
            block.copyFrom (channel, 0, buffer, channel, (int) position, length);
    };
}
} // namespace kelm::hosting
