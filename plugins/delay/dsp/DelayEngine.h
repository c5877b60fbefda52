#pragma once

#include "DelayLinePair.h"
#include "DelayModel.h"
#include "RepeatFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace kelm::plugins::kelmdelay
{
/** The echo itself: two fractional delay lines whose repeats pass a tone low-pass, a fixed
    100 Hz high-pass and tanh saturation on their way back, with ping-pong routing, smoothed
    feedback and mix. Knows nothing of parameters, tempo, meters or bypass: it is driven with
    plain settings, one block at a time. */
class DelayEngine
{
public:
    /** What the engine runs at for one block. */
    struct Settings
    {
        /** Delay in milliseconds; kept within model::shortestDelayMs ... model::longestDelayMs. */
        double delayMs = model::time.defaultValue;
        /** Share of each repeat fed back, 0 ... 1; ramps over model::parameterRampSeconds. */
        float feedback = model::share (model::feedback.defaultValue);
        /** Cutoff of the repeats' low-pass; kept within 5 Hz ... 0.49 × the sample rate. */
        float toneHz = model::tone.defaultValue;
        bool pingPong = model::pingpong.defaultValue;
        /** Wet share of the output, 0 ... 1; ramps over model::parameterRampSeconds. */
        float mix = model::share (model::mix.defaultValue);

        bool operator== (const Settings& other) const noexcept
        {
            return delayMs == other.delayMs && feedback == other.feedback && toneHz == other.toneHz && pingPong == other.pingPong
                   && mix == other.mix;
        }
    };

    /** Sizes the lines for the longest delay at this rate (the only allocation), then resets. */
    void prepare (double sampleRate, const Settings& settings);

    /** Silences the lines and filters and settles on the settings without a ramp or crossfade,
        so the next block starts as if they had always been in force. */
    void reset (const Settings& settings) noexcept;

    /** Processes a mono or stereo block in place; a mono block runs its one channel as both
        inputs. Allocates nothing, takes no lock, and flushes denormals while it runs. */
    void process (juce::AudioBuffer<float>& buffer, const Settings& settings) noexcept;

    /** Whether a block of zeros at these settings would come out as zeros and leave the engine
        exactly as it is, so a caller may skip it: the lines hold only zeros, the filters and the
        carried repeats rest at zero, nothing ramps, glides or crossfades, and the settings are
        those of the last block. */
    bool isIdle (const Settings& settings) const noexcept;

    /** The delay time settings ask for, after limiting: what a block actually runs at. */
    static double limitDelayMs (double delayMs) noexcept;

    /** How many repeats one pass of the feedback gain spans: ping-pong feeds back only the
        right line, once per left-right round trip. */
    static constexpr int repeatsPerFeedbackPass (bool pingPong) noexcept { return pingPong ? 2 : 1; }

private:
    /** The most frames the loop takes in one run (a shorter delay shortens them): enough that
        each run's own work fades next to its frames', few enough that its arrays stay in cache. */
    static constexpr int maxRunFrames = 128;

    /** A smoother's value for each frame of a run: its steps while it ramps, else its target,
        which stays in the array from run to run, so a settled smoother costs nothing. */
    struct RunValues
    {
        alignas (16) std::array<float, maxRunFrames> values {};
        bool holdsTarget = false;

        const float* next (juce::SmoothedValue<float>& smoother, int n) noexcept;
    };

    void setDelayTargets (double delayMs) noexcept;
    struct Run;
    void processInRuns (juce::AudioBuffer<float>& buffer, bool pingPong) noexcept;
    void saturateRepeats (Run& run) const noexcept;
    void feedLines (Run& run, DelayLinePair& lines, bool pingPong) const noexcept;
    static void mixOutput (const Run& run) noexcept;
    void settleSilence (const Run& run, bool pingPong) noexcept;

    DelayLine delayLeft;
    DelayLine delayRight;
    // Both channels' lines get the same targets, so one motion reads them in step.
    DelayMotion delayMotion;
    RepeatFilter repeatFilter;
    float saturationDrive = 1.0f;
    float saturationBlend = 1.0f;
    juce::SmoothedValue<float> feedbackGain { Settings().feedback };
    juce::SmoothedValue<float> mixAmount { Settings().mix };
    RunValues feedbackValues;
    RunValues mixValues;
    double sampleRate = 44100.0;
    float wetLeft = 0.0f;
    float wetRight = 0.0f;
    // What isIdle compares against: the settings of the last block, and how many frames in a
    // row, up to a line length, both lines were written zeros and the repeats were zeros.
    Settings lastSettings;
    int silentWrites = 0;
};
} // namespace kelm::plugins::kelmdelay
