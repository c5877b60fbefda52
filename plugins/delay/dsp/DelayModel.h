#pragma once

#include <array>
#include <cstddef>
#include <string_view>

/** The delay's facts, each written once: its parameters, its ceilings, its note values and its
    ramp times. The layout, engine, presets, editor and tools read them from here. */
namespace kelm::plugins::kelmdelay::model
{
/** How a parameter's value reads, steps and is typed: a unit with its house step and value texts
    (core/ParameterFactory), a list of note values or a switch. */
enum class Kind
{
    milliseconds,
    hertz,
    percent,
    noteValue,
    onOff
};

/** One parameter of the delay, everything about it that is not its DSP or its place in the window.
    A tooltip's "{range}" is replaced by the range in the parameter's unit; without an English
    tooltip, the German one reads the same in both. */
struct Parameter
{
    const char* id;
    const char* name;
    Kind kind;
    float min;
    float max;
    float defaultValue;
    /** The value at mid-travel of the knob; 0 spreads the range evenly, except for frequencies,
        which put their geometric mean there. */
    float centreValue;
    const char* tooltip;
    const char* englishTooltip = nullptr;
};

constexpr const char* unitOf (Kind kind) noexcept
{
    switch (kind)
    {
        case Kind::milliseconds: return "ms";
        case Kind::hertz: return "Hz";
        case Kind::percent: return "%";
        case Kind::noteValue:
        case Kind::onOff: break;
    }
    return "";
}

/** The version hint of every parameter's ID, as hosts store it. */
inline constexpr int parameterVersion = 1;

/** The sync choices in the order of their index, which states and automation store: new rows
    go at the end. */
enum class Sync
{
    off,
    whole,
    half,
    quarter,
    eighth,
    sixteenth,
    thirtySecond,
    dottedQuarter,
    dottedEighth,
    dottedSixteenth,
    quarterTriplet,
    eighthTriplet,
    sixteenthTriplet
};

struct NoteValue
{
    Sync sync;
    const char* label;
    /** The length in quarter-note beats; 0 for free time. */
    double beats;
};

inline constexpr std::array<NoteValue, 13> noteValues { {
    { Sync::off, "off", 0.0 },
    { Sync::whole, "1/1", 4.0 },
    { Sync::half, "1/2", 2.0 },
    { Sync::quarter, "1/4", 1.0 },
    { Sync::eighth, "1/8", 0.5 },
    { Sync::sixteenth, "1/16", 0.25 },
    { Sync::thirtySecond, "1/32", 0.125 },
    { Sync::dottedQuarter, "1/4.", 1.5 },
    { Sync::dottedEighth, "1/8.", 0.75 },
    { Sync::dottedSixteenth, "1/16.", 0.375 },
    { Sync::quarterTriplet, "1/4T", 2.0 / 3.0 },
    { Sync::eighthTriplet, "1/8T", 1.0 / 3.0 },
    { Sync::sixteenthTriplet, "1/16T", 1.0 / 6.0 },
} };


// The parameters, in the order hosts list them and presets apply them. The time's mid-travel sits
// at 300 ms, so short slaps get as much of the knob as long echoes; feedback stops at 95 % so the
// loop stays stable.
inline constexpr Parameter time { "time", "Time", Kind::milliseconds, 1.0f, 2000.0f, 350.0f, 300.0f,
                                  u8"Time: Verzögerungszeit {range} (inaktiv bei Sync)",
                                  "Time: delay {range} (not used while synced)" };
inline constexpr Parameter sync { "sync", "Sync", Kind::noteValue, 0.0f, float (noteValues.size() - 1), 0.0f, 0.0f,
                                  "Sync: Notenwert zum Host-Tempo (Off = Time-Regler)",
                                  "Sync: note value at the host's tempo (off = time knob)" };
inline constexpr Parameter feedback { "feedback", "Feedback", Kind::percent, 0.0f, 95.0f, 35.0f, 0.0f,
                                      u8"Feedback: Rückkopplung {range}",
                                      "Feedback: share of each echo fed back {range}" };
inline constexpr Parameter tone { "tone", "Tone", Kind::hertz, 500.0f, 20000.0f, 8000.0f, 0.0f,
                                  u8"Tone: Lowpass für die Wiederholungen {range}",
                                  "Tone: low-pass for the echoes {range}" };
inline constexpr Parameter pingpong { "pingpong", "Ping-Pong", Kind::onOff, 0.0f, 1.0f, 0.0f, 0.0f,
                                      "Ping-Pong: Echos wechseln zwischen links und rechts",
                                      "Ping-Pong: echoes alternate between left and right" };
inline constexpr Parameter mix { "mix", "Mix", Kind::percent, 0.0f, 100.0f, 25.0f, 0.0f, "Mix: Dry/Wet {range}" };

inline constexpr std::array<const Parameter*, 6> parameters { &time, &sync, &feedback, &tone, &pingpong, &mix };

/** A value for each parameter, in its own unit, in the order of `parameters`. */
using Values = std::array<float, parameters.size()>;

/** The place of a parameter in `parameters` and `Values`. */
constexpr std::size_t indexOf (const Parameter& parameter) noexcept
{
    std::size_t index = 0;
    while (index < parameters.size() && parameters[index] != &parameter)
        ++index;
    return index;
}

constexpr bool idsAreUnique() noexcept
{
    for (std::size_t i = 0; i < parameters.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (std::string_view (parameters[i]->id) == parameters[j]->id)
                return false;
    return true;
}
static_assert (idsAreUnique(), "hosts and states find a parameter by its ID");

constexpr int indexOf (Sync sync) noexcept { return static_cast<int> (sync); }

constexpr bool rowsFollowTheirIndex() noexcept
{
    for (std::size_t row = 0; row < noteValues.size(); ++row)
        if (indexOf (noteValues[row].sync) != (int) row)
            return false;
    return true;
}
static_assert (rowsFollowTheirIndex(), "a row's place is its sync index");
static_assert (noteValues.size() == (std::size_t) indexOf (Sync::sixteenthTriplet) + 1, "every sync choice has a row");
static_assert (noteValues[0].beats == 0.0 && std::string_view (noteValues[0].label) == "off",
               "index 0 is free time");

/** A percent value as the share the engine runs at. */
constexpr float share (float percent) noexcept { return percent * 0.01f; }

/** The shortest delay the engine runs, the knob's lower end. */
inline constexpr double shortestDelayMs = time.min;
/** The engine's ceiling: above the knob's, as synced notes at slow tempi run longer. */
inline constexpr double longestDelayMs = 2500.0;
/** What a delay line holds: the engine's ceiling with room for the interpolation's extra points. */
inline constexpr double lineSeconds = 2.6;

static_assert (longestDelayMs >= time.max, "every free time runs as set");
static_assert (lineSeconds * 1000.0 > longestDelayMs,
               "the line holds more than the longest delay, so a read at the ceiling stays inside it");

/** The tail hosts are told: long enough for the repeats to fall by 60 dB, within these bounds. */
inline constexpr double shortestTailSeconds = 2.0;
inline constexpr double longestTailSeconds = 30.0;

/** How long feedback and mix ramp to a new value, and the bypass crossfades. */
inline constexpr double parameterRampSeconds = 0.03;
inline constexpr double bypassFadeSeconds = 0.03;
/** How long a delay line crossfades between read positions after a large change of time. */
inline constexpr double crossfadeSeconds = 0.05;
} // namespace kelm::plugins::kelmdelay::model
