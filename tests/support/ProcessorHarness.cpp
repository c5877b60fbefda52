/*
 * Drives the delay processor as a host would and builds test signals. The constructor attaches the
 * play head, applies the given parameters, then prepares. process and render pass the buffer with
 * an empty MIDI buffer through processBlock; render works on a copy. The free functions make an
 * impulse, a windowed burst and seeded noise, and measure the largest step between samples.
 */
#include "ProcessorHarness.h"

#include "ParameterValues.h"

#include <cmath>

namespace kelm::test
{
ProcessorHarness::ProcessorHarness (ParameterValues parameters, double rate, int blockSize)
    : sampleRate (rate), maxBlockSize (blockSize)
{
    // Attached before prepare, so the processor has the play head from its first block.
    processor.setPlayHead (&playHead);
    for (const auto& [id, value] : parameters)
        set (id, value);
    prepare (rate, blockSize);
}

void ProcessorHarness::set (const char* id, float value)
{
    kelm::test::setValue (processor.getStateManager().parameters, id, value);
}

void ProcessorHarness::prepare (double rate, int blockSize)
{
    sampleRate = rate;
    maxBlockSize = blockSize;
    processor.prepareToPlay (rate, blockSize);
}

void ProcessorHarness::process (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); }

juce::AudioBuffer<float> ProcessorHarness::render (const juce::AudioBuffer<float>& input)
{
    juce::AudioBuffer<float> output (input);
    process (output);
    return output;
}

juce::AudioBuffer<float> impulse (int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    buffer.clear();
    for (int channel = 0; channel < channels; ++channel)
        buffer.setSample (channel, 0, value);
    return buffer;
}

juce::AudioBuffer<float> burst (int samples, float leftLevel, float rightLevel)
{
    juce::AudioBuffer<float> input (2, samples);
    input.clear();
    // Needs at least 48 samples. sin(2πi/24) repeats every 24 samples, which is 2 kHz at 48 kHz,
    // and the half-sine window over 48 samples fades it in and out across two cycles.
    for (int i = 0; i < 48; ++i)
    {
        const auto shape = (float) (std::sin (2.0 * 3.14159265358979 * i / 24.0) * std::sin (3.14159265358979 * i / 48.0));
        input.setSample (0, i, leftLevel * shape);
        input.setSample (1, i, rightLevel * shape);
    }
    return input;
}

juce::AudioBuffer<float> noise (int channels, int samples, float amplitude, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

float largestStep (const juce::AudioBuffer<float>& buffer, int channel)
{
    float largest = 0.0f;
    // Because it starts at zero, a buffer of zero or one sample yields 0.
    for (int i = 1; i < buffer.getNumSamples(); ++i)
        largest = std::max (largest, std::abs (buffer.getSample (channel, i) - buffer.getSample (channel, i - 1)));
    return largest;
}
} // namespace kelm::test
