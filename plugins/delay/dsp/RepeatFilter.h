#pragma once

#include "FloatLanes.h"
#include "SvfFilter.h"
#include "ZeroSamples.h"

#include <array>

namespace kelm::plugins::kelmdelay
{
/** The filters every repeat passes on its way back into the lines: the tone low-pass and a fixed
    100 Hz high-pass in series, both Butterworth state-variable filters, for both channels.

    Stepped frame by frame, each output waits for the one before through both filters, and that
    chain set the engine's pace. Here the two filters form one linear system of four states per
    channel, run four frames per step: a frame's outputs and the states four frames on follow from
    the states and the four inputs through matrices derived, in double, from the filters' own
    one-frame step. The chain is then one matrix step per four frames, and the results agree with
    stepping frame by frame to within float rounding. The states stay the filters' own integrator
    states, so a tone change between runs carries on from them as the filters do. */
class RepeatFilter
{
public:
    /** Sets the rate and the tone and clears both channels' states. */
    void prepare (double sampleRate, float toneHz) noexcept;

    /** Moves the tone's cutoff, kept within 5 Hz ... 0.49 × the rate; rederives the matrices
        only when it changes. */
    void setTone (float hertz) noexcept;

    /** Filters n frames of both channels in place. */
    void process (float* left, float* right, int n) noexcept;

    /** Both channels' states are exactly zero: zeros in give zeros out and leave them so. */
    bool isAtRest() const noexcept { return areAllZero (leftState.data(), 4) && areAllZero (rightState.data(), 4); }

    /** Clears both channels' states, keeping the tone. */
    void clearStates() noexcept { leftState = rightState = State {}; }

private:
    /** Low-pass integrators 1 and 2, then high-pass integrators 1 and 2. */
    using State = std::array<float, 4>;

    void deriveMatrices() noexcept;
    void processChannel (float* samples, State& state, int n) const noexcept;
    Float4 stepFourFrames (Float4 x, Float4& state) const noexcept;
    float stepOneFrame (float x, State& state) const noexcept;

    SvfFilter tone;
    SvfFilter lowCut;
    float toneHz = 0.0f;

    /** Column j of each: lane f of an output matrix is frame f's weight on state or input j;
        lane i of a state matrix is state i's. The state matrix gives the change of the states,
        which keeps the small changes of states near 1 as precise as the filters keep them. */
    struct FourFrameMatrices
    {
        alignas (16) float stateToOutput[4][4];
        alignas (16) float inputToOutput[4][4];
        alignas (16) float stateToChange[4][4];
        alignas (16) float inputToState[4][4];
    };
    FourFrameMatrices matrices {};
    alignas (16) State leftState {};
    alignas (16) State rightState {};
};
} // namespace kelm::plugins::kelmdelay
