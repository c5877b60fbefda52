#pragma once

#include "Scenario.h"

#include <juce_dsp/juce_dsp.h>

namespace kelm::bench
{
/** The baseline: the same routing, smoothing, glide and crossfade rules as the shipping engine,
    built from JUCE's stock delay line and filters with std::tanh. */
class StockDelayEngine : public Engine
{
public:
    StockDelayEngine (double sampleRate, int blockSize);
    void process (juce::AudioBuffer<float>& buffer, const Settings& settings) override;

private:
    void setTarget (const Settings& settings);
    /** Moves the shared read position one step; returns the crossfade step, or −1 for none. */
    int advanceReadPosition();
    float readLine (int channel, int fadeStep);
    float wet (int channel, float tap);

    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> lines;
    juce::dsp::StateVariableTPTFilter<float> toneFilter;
    juce::dsp::StateVariableTPTFilter<float> lowCutFilter;
    juce::SmoothedValue<float> feedbackGain { Settings().feedback };
    juce::SmoothedValue<float> mixAmount { Settings().mix };
    double sampleRate;
    float current = 4.0f, target = 4.0f, previous = 4.0f, pending = 4.0f;
    bool hasPending = false;
    int fadePosition = -1;
    int fadeLength;
    float wetLeft = 0.0f, wetRight = 0.0f;
};
} // namespace kelm::bench
