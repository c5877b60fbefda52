#pragma once

#include "plugins/delay/processor/Processor.h"

#include <initializer_list>
#include <optional>
#include <utility>

namespace kelm::test
{
/** A play head that reports whatever tempo the test sets, or none. */
class TestPlayHead : public juce::AudioPlayHead
{
public:
    std::optional<double> bpm;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        if (bpm)
            position.setBpm (*bpm);
        return position;
    }
};

/** A delay processor driven the way a host drives it: parameters set by ID in their own units,
    blocks through processBlock (block splitting and denormal protection included). */
class ProcessorHarness
{
public:
    using ParameterValues = std::initializer_list<std::pair<const char*, float>>;

    /** Sets the parameters (ID, value in its own unit), then prepares. */
    explicit ProcessorHarness (ParameterValues parameters = {}, double sampleRate = 48000.0, int maxBlockSize = 512);

    /** Sets a parameter in its own unit (ms, %, Hz, choice index, 0 or 1). */
    void set (const char* id, float value);

    void prepare (double sampleRate, int maxBlockSize);

    /** Processes the buffer in place as one host block. */
    void process (juce::AudioBuffer<float>& buffer);

    /** Returns input processed as one host block. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input);

    kelm::plugins::kelmdelay::Processor processor;
    TestPlayHead playHead;
    double sampleRate;
    int maxBlockSize;

private:
    juce::MidiBuffer midi;
};

/** Stereo (or mono) silence of the given length with value at sample 0 of every channel. */
juce::AudioBuffer<float> impulse (int channels, int samples, float value = 1.0f);

/** A short 2 kHz burst, well inside the tone and low-cut band, on the chosen channels: an
    impulse whose echoes keep their level through the repeat filters. */
juce::AudioBuffer<float> burst (int samples, float leftLevel, float rightLevel);

/** Deterministic white noise in ±amplitude. */
juce::AudioBuffer<float> noise (int channels, int samples, float amplitude, int seed = 1);

/** The largest absolute difference between neighbouring samples of one channel. */
float largestStep (const juce::AudioBuffer<float>& buffer, int channel);
} // namespace kelm::test
