#pragma once

#include "core/ParameterSteps.h"

#include <array>
#include <cstddef>
#include <string_view>

/** The delay's facts, each written once: its parameters, its ceilings, its note values and its
    ramp times. The layout, engine, presets, editor and tools read them from here. */
namespace kelm::plugins::kelmdelay::model
{
/** A continuous parameter in its own unit. */
struct FloatParameter
{
    const char* id;
    const char* name;
    float min;
    float max;
    float step;
    float defaultValue;
    const char* unit;
};

inline constexpr int parameterVersion = 1;

namespace steps = core::parameterSteps;

inline constexpr FloatParameter time { "time", "Time", 1.0f, 2000.0f, steps::milliseconds, 350.0f, "ms" };
/** The time at mid-travel of the knob, so short slaps get as much of it as long echoes. */
inline constexpr float timeCentreMs = 300.0f;
/** Stops at 95 % so the loop stays stable. */
inline constexpr FloatParameter feedback { "feedback", "Feedback", 0.0f, 95.0f, steps::percent, 35.0f, "%" };
/** Mid-travel at the geometric mean of the range, as for every frequency. */
inline constexpr FloatParameter tone { "tone", "Tone", 500.0f, 20000.0f, steps::hertz, 8000.0f, "Hz" };
inline constexpr FloatParameter mix { "mix", "Mix", 0.0f, 100.0f, steps::percent, 25.0f, "%" };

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

/** The sync choice: a note value at the host's tempo, or free time. */
struct SyncParameter
{
    const char* id;
    const char* name;
    Sync defaultValue;
};

struct SwitchParameter
{
    const char* id;
    const char* name;
    bool defaultValue;
};

inline constexpr SyncParameter sync { "sync", "Sync", Sync::off };
inline constexpr SwitchParameter pingpong { "pingpong", "Ping-Pong", false };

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

/** How long feedback and mix ramp to a new value, and the bypass crossfades. */
inline constexpr double parameterRampSeconds = 0.03;
inline constexpr double bypassFadeSeconds = 0.03;
/** How long a delay line crossfades between read positions after a large change of time. */
inline constexpr double crossfadeSeconds = 0.05;
} // namespace kelm::plugins::kelmdelay::model
