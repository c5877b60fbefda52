/*
 * Streams audio blocks into a 32-bit float WAV file through JUCE's WAV writer and remembers any
 * failed write until close reports it.
 */
#include "WavWriter.h"

#include "HostError.h"

namespace kelm::hosting
{
namespace
{
    constexpr int floatBits = 32;
}

WavWriter::WavWriter (const juce::File& target, double sampleRate, int numChannels) : file (target)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (stream->failedToOpen())
        throw HostError ("cannot write '" + file.getFullPathName().toStdString() + "'");

    juce::WavAudioFormat wav;
    // The writer owns the stream only once it has been created, so the pointer is released after
    // that. If creation fails, unique_ptr still deletes the stream.
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, floatBits, {}, 0));
    if (writer == nullptr)
        throw HostError ("cannot write a WAV file at " + std::to_string ((int) sampleRate) + " Hz");
    stream.release();
}

WavWriter::~WavWriter() = default;

void WavWriter::write (const juce::AudioBuffer<float>& block)
{
    // Once a write fails, short-circuiting skips every later write.
    failed = failed || ! writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
}

void WavWriter::close()
{
    // Destroying the writer finishes the file and closes its stream before any failure is
    // reported.
    writer.reset();
    if (failed)
        throw HostError ("cannot write '" + file.getFullPathName().toStdString() + "' (disk full?)");
}
} // namespace kelm::hosting
