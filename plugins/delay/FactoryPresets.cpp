/*
 * Builds the delay's factory preset list, with "Default" first. Each entry pairs a name with
 * values for the six parameter IDs of ParameterLayout. The values are in the parameters' own units
 * rather than normalised.
 */
#include "FactoryPresets.h"

#include "ParameterLayout.h"

namespace kelm::plugins::kelmdelay
{
namespace
{
    // Values in the parameters' own units; sync is the index into params::syncChoices().
    kelm::core::FactoryPreset preset (const char* name, float timeMs, float sync, float feedbackPercent,
                                      float toneHz, float pingpong, float mixPercent)
    {
        namespace ids = params::ids;
        // The six ID and value pairs follow the table's columns. Bypass has no entry.
        return { name,
                 { { ids::time, timeMs },
                   { ids::sync, sync },
                   { ids::feedback, feedbackPercent },
                   { ids::tone, toneHz },
                   { ids::pingpong, pingpong },
                   { ids::mix, mixPercent } } };
    }
} // namespace

// Sync is an index into syncChoices(): 3 selects "1/4", 8 selects "1/8." and 11 selects "1/8T".
// Above 0, getSettingsInForce takes the time from the host tempo and ignores the time column, such
// as the 500 ms of "Synth - Wide 1/4".
std::vector<kelm::core::FactoryPreset> makeFactoryPresets()
{
    // Pingpong is 0 or 1 for the boolean parameter. Feedback stays inside the parameter's 0 to 95
    // range and tone inside 500 to 20000 Hz.
    return {
        //       name                              time  sync  fb   tone  pp  mix
        preset ("Default",                         350,  0,    35,  8000, 0,  25),
        preset ("Vocals - Slap 80ms",              80,   0,    8,   6500, 0,  22),
        preset ("Vocals - Quarter Echo",           500,  3,    40,  7000, 0,  24),
        preset ("Vocals - Whisper Tail",           420,  0,    58,  3200, 0,  16),
        preset ("Vocals - Eighth Throw",           300,  4,    25,  5500, 0,  30),
        preset ("Drums - Snare 1/16",              120,  5,    20,  4500, 0,  18),
        preset ("Drums - Perc Pingpong 1/8",       250,  4,    35,  6000, 1,  22),
        preset ("Drums - Room Slap",               60,   0,    5,   5000, 0,  15),
        preset ("Guitar - Dotted 1/8 Pingpong",    375,  8,    45,  6500, 1,  28),
        preset ("Guitar - Dub Tape",               460,  0,    68,  2500, 0,  35),
        preset ("Guitar - Country Slap",           110,  0,    12,  7500, 0,  25),
        preset ("Guitar - Ambient Wash",           900,  0,    72,  4000, 1,  40),
        preset ("Synth - Wide 1/4",                500,  3,    50,  9000, 1,  30),
        preset ("Synth - Sixteenth Bounce",        150,  5,    40,  8000, 1,  26),
        preset ("Synth - Triplet Groove",          333,  11,   45,  7000, 0,  28),
        preset ("Bus - Glue Echo 1/8",             300,  4,    20,  5000, 0,  12),
        preset ("Creative - Runaway 90",           380,  0,    90,  3000, 0,  45),
        preset ("Creative - Telephone Tail",       320,  0,    60,  1800, 0,  30),
        preset ("Creative - Halftime Smear",       1000, 2,    65,  3500, 1,  38),
    };
}
} // namespace kelm::plugins::kelmdelay
