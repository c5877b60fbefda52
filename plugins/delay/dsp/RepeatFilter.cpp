/*
 * Runs the tone low-pass and the 100 Hz high-pass in series per channel, four frames per step.
 * prepare configures both filters for a rate, and setTone rederives the four-frame matrices
 * whenever the cutoff changes. process sends each channel through those matrices and finishes the
 * leftover frames one at a time on the same state array.
 */
#include "RepeatFilter.h"

#include <algorithm>

namespace kelm::plugins::kelmdelay
{
namespace
{
    constexpr float butterworthQ = 0.70710677f;
    constexpr float lowCutHz = 100.0f;
    constexpr float lowestToneHz = 5.0f;
} // namespace

void RepeatFilter::prepare (double sampleRate, float hertz) noexcept
{
    // This ceiling sits just under Nyquist: at 44.1 kHz it is 21609 Hz.
    const auto highestHz = (float) (0.49 * sampleRate);
    tone.setType (SvfFilter::Type::lowPass);
    tone.setQ (butterworthQ);
    tone.setSampleRate (sampleRate);
    lowCut.setType (SvfFilter::Type::highPass);
    lowCut.setQ (butterworthQ);
    lowCut.setSampleRate (sampleRate);
    lowCut.setCutoff (std::min (highestHz, lowCutHz));
    lowCut.update();
    // Forces the derivation for the new rate.
    toneHz = 0.0f;
    setTone (hertz);
    leftState = rightState = State {};
}

void RepeatFilter::setTone (float hertz) noexcept
{
    // A cutoff below 5 Hz is raised to 5 Hz; 30000 Hz at 48 kHz becomes 23520 Hz.
    const auto limited = hertz < lowestToneHz ? lowestToneHz : std::min (hertz, (float) (0.49 * tone.getSampleRate()));
    // An unchanged cutoff returns early, which skips the filter update and the matrix derivation.
    if (limited == toneHz)
        return;
    toneHz = limited;
    tone.setCutoff (limited);
    tone.update();
    deriveMatrices();
}

void RepeatFilter::deriveMatrices() noexcept
{
    // The system is linear, so four frames from each unit state with silent input, and from
    // silent states with each unit input, give every column.
    using Exact = std::array<double, 4>;
    // Runs both filters in double for four frames from state, with a unit input at inputFrame (-1
    // for none), and records the outputs and either the final states or their change.
    const auto runFourFrames = [this] (Exact state, int inputFrame, float (&outputColumn)[4], float (&stateColumn)[4], bool stateChange) {
        const auto initial = state;
        for (int frame = 0; frame < 4; ++frame)
        {
            const auto x = frame == inputFrame ? 1.0 : 0.0;
            outputColumn[frame] = (float) lowCut.step (tone.step (x, state[0], state[1]), state[2], state[3]);
        }
        for (std::size_t i = 0; i < 4; ++i)
            stateColumn[i] = (float) (stateChange ? state[i] - initial[i] : state[i]);
    };
    for (int j = 0; j < 4; ++j)
    {
        Exact unit {};
        unit[(std::size_t) j] = 1.0;
        // Column j comes from unit state j with no input: the outputs and the state change.
        runFourFrames (unit, -1, matrices.stateToOutput[j], matrices.stateToChange[j], true);
        // Column j comes from zero states with an impulse at frame j: the outputs and the final
        // states.
        runFourFrames (Exact {}, j, matrices.inputToOutput[j], matrices.inputToState[j], false);
    }
}

Float4 RepeatFilter::stepFourFrames (Float4 x, Float4& state) const noexcept
{
    const auto column = [] (const float (&matrix)[4][4], int j) { return Float4::loadAligned (matrix[j]); };
    // Each state and each input is spread across all four lanes, so it can weight a whole matrix
    // column.
    const Float4 s[] = { state.spreadLane<0>(), state.spreadLane<1>(), state.spreadLane<2>(), state.spreadLane<3>() };
    const Float4 in[] = { x.spreadLane<0>(), x.spreadLane<1>(), x.spreadLane<2>(), x.spreadLane<3>() };

    // Sums in pairs, the states' terms last: they are the chain from one step to the next.
    const auto fromInputs = [&] (const float (&matrix)[4][4]) {
        return (column (matrix, 0) * in[0] + column (matrix, 1) * in[1]) + (column (matrix, 2) * in[2] + column (matrix, 3) * in[3]);
    };
    const auto fromStates = [&] (const float (&matrix)[4][4]) {
        return (column (matrix, 0) * s[0] + column (matrix, 1) * s[1]) + (column (matrix, 2) * s[2] + column (matrix, 3) * s[3]);
    };
    const auto y = fromStates (matrices.stateToOutput) + fromInputs (matrices.inputToOutput);
    state = (state + fromInputs (matrices.inputToState)) + fromStates (matrices.stateToChange);
    return y;
}

float RepeatFilter::stepOneFrame (float x, State& state) const noexcept
{
    return lowCut.step (tone.step (x, state[0], state[1]), state[2], state[3]);
}

void RepeatFilter::process (float* left, float* right, int n) noexcept
{
    processChannel (left, leftState, n);
    processChannel (right, rightState, n);
}

void RepeatFilter::processChannel (float* samples, State& state, int n) const noexcept
{
    // The state array is 16-byte aligned, so it loads directly as four lanes.
    auto lanes = Float4::loadAligned (state.data());
    int i = 0;
    for (; i + 4 <= n; i += 4)
        stepFourFrames (Float4::load (samples + i), lanes).store (samples + i);
    // The states are stored back before the leftover frames, which step the array one frame at a
    // time.
    lanes.store (state.data());
    for (; i < n; ++i)
        samples[i] = stepOneFrame (samples[i], state);
}
} // namespace kelm::plugins::kelmdelay
