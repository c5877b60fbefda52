#include "FactoryPresets.h"

#include "plugins/delay/dsp/DelayModel.h"

namespace kelm::plugins::kelmdelay
{
namespace
{
    using model::Sync;

    // Values in the parameters' own units.
    kelm::core::FactoryPreset preset (const char* name, float timeMs, Sync sync, float feedbackPercent,
                                      float toneHz, bool pingpong, float mixPercent)
    {
        return { name,
                 { { model::time.id, timeMs },
                   { model::sync.id, (float) model::indexOf (sync) },
                   { model::feedback.id, feedbackPercent },
                   { model::tone.id, toneHz },
                   { model::pingpong.id, pingpong ? 1.0f : 0.0f },
                   { model::mix.id, mixPercent } } };
    }
} // namespace

std::vector<kelm::core::FactoryPreset> makeFactoryPresets()
{
    return {
        //       name                              time  sync                  fb  tone   ping-  mix
        //                                                                           pong
        preset ("Default",                          350, Sync::off,             35,  8000, false, 25),
        preset ("Vocals - Slap 80ms",                80, Sync::off,              8,  6500, false, 22),
        preset ("Vocals - Quarter Echo",            500, Sync::quarter,         40,  7000, false, 24),
        preset ("Vocals - Whisper Tail",            420, Sync::off,             58,  3200, false, 16),
        preset ("Vocals - Eighth Throw",            300, Sync::eighth,          25,  5500, false, 30),
        preset ("Drums - Snare 1/16",               120, Sync::sixteenth,       20,  4500, false, 18),
        preset ("Drums - Perc Pingpong 1/8",        250, Sync::eighth,          35,  6000, true,  22),
        preset ("Drums - Room Slap",                 60, Sync::off,              5,  5000, false, 15),
        preset ("Guitar - Dotted 1/8 Pingpong",     375, Sync::dottedEighth,    45,  6500, true,  28),
        preset ("Guitar - Dub Tape",                460, Sync::off,             68,  2500, false, 35),
        preset ("Guitar - Country Slap",            110, Sync::off,             12,  7500, false, 25),
        preset ("Guitar - Ambient Wash",            900, Sync::off,             72,  4000, true,  40),
        preset ("Synth - Wide 1/4",                 500, Sync::quarter,         50,  9000, true,  30),
        preset ("Synth - Sixteenth Bounce",         150, Sync::sixteenth,       40,  8000, true,  26),
        preset ("Synth - Triplet Groove",           333, Sync::eighthTriplet,   45,  7000, false, 28),
        preset ("Bus - Glue Echo 1/8",              300, Sync::eighth,          20,  5000, false, 12),
        preset ("Creative - Runaway 90",            380, Sync::off,             90,  3000, false, 45),
        preset ("Creative - Telephone Tail",        320, Sync::off,             60,  1800, false, 30),
        preset ("Creative - Halftime Smear",       1000, Sync::half,            65,  3500, true,  38),
    };
}
} // namespace kelm::plugins::kelmdelay
