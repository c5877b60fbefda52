#pragma once

#include "BypassMixer.h"
#include "DelayLine.h"
#include "SvfFilter.h"
#include "core/MeterLevels.h"
#include "core/ProcessorBase.h"

#include <atomic>

namespace kelm::plugins::kelmdelay
{
/** The delay plug-in: a stereo feedback delay whose repeats pass a tone low-pass, a fixed
    high-pass and a soft saturator, with optional ping-pong and a soft bypass. It binds its
    engine to the parameter tree's raw values once, so the audio thread never looks a
    parameter up. */
class Processor : public kelm::core::ProcessorBase
{
public:
    Processor();
    ~Processor() override;

    double getTailLengthSeconds() const override;
    juce::AudioProcessorEditor* createEditor() override;

    /** Levels of each block as it enters, and after the mix before the bypass crossfade. */
    kelm::core::MeterLevels& getInputLevels() noexcept { return inputLevels; }
    kelm::core::MeterLevels& getOutputLevels() noexcept { return outputLevels; }

    /** The delay time in force after sync and clamping. */
    float getCurrentDelayMs() const noexcept { return currentDelayMs.load(); }

protected:
    void prepareDsp (double sampleRate, int maxBlockSize) override;
    void processDsp (juce::AudioBuffer<float>& buffer) override;

private:
    struct RawParameters
    {
        std::atomic<float>* time;
        std::atomic<float>* sync;
        std::atomic<float>* feedback;
        std::atomic<float>* tone;
        std::atomic<float>* pingpong;
        std::atomic<float>* mix;
    };

    void readHostTempo();
    void updateDelayTargets() noexcept;
    void updateToneFilter() noexcept;
    bool isBypassed() const noexcept;
    void runEngine (juce::AudioBuffer<float>& buffer, bool pingPong) noexcept;
    template <typename DelayStep>
    void runSamples (juce::AudioBuffer<float>& buffer, bool pingPong, DelayStep delayStep) noexcept;

    kelm::core::MeterLevels inputLevels;
    kelm::core::MeterLevels outputLevels;
    RawParameters raw;
    DelayLine delayLeft;
    DelayLine delayRight;
    SvfFilter toneFilter;
    SvfFilter lowCutFilter;
    float saturationDrive = 1.0f;
    float saturationBlend = 1.0f;
    juce::SmoothedValue<float> feedbackGain { 0.35f };
    juce::SmoothedValue<float> mixAmount { 0.25f };
    BypassMixer bypassMixer;
    double sampleRate = 44100.0;
    double hostBpm = 120.0;
    float wetLeft = 0.0f;
    float wetRight = 0.0f;
    std::atomic<float> currentDelayMs { 350.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace kelm::plugins::kelmdelay
