#pragma once

#include "Renderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace kelm::hosting
{
/** An audio file to play through the plug-in, read as the render goes. */
class InputFile
{
public:
    /** Throws HostError if the file cannot be read, is not audio, or is neither mono nor stereo. */
    explicit InputFile (const juce::File& file);

    double getSampleRate() const { return reader->sampleRate; }
    int getNumChannels() const { return (int) reader->numChannels; }
    juce::int64 getLength() const { return reader->lengthInSamples; }

    /** Any file, opened for reading; throws HostError naming the file if it is missing or
        cannot be read. */
    static std::unique_ptr<juce::FileInputStream> openForReading (const juce::File& file);

    /** Valid while this object lives. */
    Renderer::Source source();

private:
    juce::AudioFormatManager formats;
    std::unique_ptr<juce::AudioFormatReader> reader;
};
} // namespace kelm::hosting
