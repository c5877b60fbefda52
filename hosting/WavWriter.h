#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace kelm::hosting
{
/** Writes blocks to a 32-bit float WAV file, so a render keeps every sample exactly and never clips. */
class WavWriter
{
public:
    /** Throws HostError if the file cannot be created. */
    WavWriter (const juce::File& file, double sampleRate, int numChannels);
    ~WavWriter();

    void write (const juce::AudioBuffer<float>& block);

    /** Flushes and closes the file; throws HostError if anything could not be written. */
    void close();

private:
    juce::File file;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    bool failed = false;
};
} // namespace kelm::hosting
