/*
 * Builds the factory presets. Each one is a name and a row of plain numbers in parameter order,
 * and preset pairs the row with the IDs from model::parameters, filling a short row with defaults.
 * A note value is stored as its index among the sync choices, written as a float like every other
 * value. makeFactoryPresets builds a new vector on each call.
 */
#include "FactoryPresets.h"

#include "plugins/delay/dsp/DelayModel.h"

namespace kelm::plugins::kelmdelay
{
namespace
{
    using model::Sync;

    // The index in the model's choice list, as a float, because every preset value is a float.
    constexpr float note (Sync value) { return (float) model::indexOf (value); }
    constexpr float on = 1.0f;
    constexpr float off = 0.0f;

    /** Values in the parameters' order and own units; a parameter left out keeps its default. */
    kelm::core::FactoryPreset preset (const char* name, std::initializer_list<float> values)
    {
        // A row longer than the parameter list would have its extra values ignored. The assertion
        // catches that in debug builds.
        jassert (values.size() <= model::parameters.size());
        kelm::core::FactoryPreset preset { name, {} };
        auto value = values.begin();
        for (const auto* parameter : model::parameters)
            preset.values.emplace_back (parameter->id, value != values.end() ? *value++ : parameter->defaultValue);
        return preset;
    }
} // namespace

std::vector<kelm::core::FactoryPreset> makeFactoryPresets()
{
    // Every row here gives all six values. Synced rows still carry a time in milliseconds, which
    // is stored as given.
    return {
        // Columns in the order of the parameters: ms, note value, %, Hz, ping-pong, %.
        preset ("Default",                      {  350, note (Sync::off),           35, 8000, off, 25 }),
        preset ("Vocals - Slap 80ms",           {   80, note (Sync::off),            8, 6500, off, 22 }),
        preset ("Vocals - Quarter Echo",        {  500, note (Sync::quarter),       40, 7000, off, 24 }),
        preset ("Vocals - Whisper Tail",        {  420, note (Sync::off),           58, 3200, off, 16 }),
        preset ("Vocals - Eighth Throw",        {  300, note (Sync::eighth),        25, 5500, off, 30 }),
        preset ("Drums - Snare 1/16",           {  120, note (Sync::sixteenth),     20, 4500, off, 18 }),
        preset ("Drums - Perc Pingpong 1/8",    {  250, note (Sync::eighth),        35, 6000, on,  22 }),
        preset ("Drums - Room Slap",            {   60, note (Sync::off),            5, 5000, off, 15 }),
        preset ("Guitar - Dotted 1/8 Pingpong", {  375, note (Sync::dottedEighth),  45, 6500, on,  28 }),
        preset ("Guitar - Dub Tape",            {  460, note (Sync::off),           68, 2500, off, 35 }),
        preset ("Guitar - Country Slap",        {  110, note (Sync::off),           12, 7500, off, 25 }),
        preset ("Guitar - Ambient Wash",        {  900, note (Sync::off),           72, 4000, on,  40 }),
        preset ("Synth - Wide 1/4",             {  500, note (Sync::quarter),       50, 9000, on,  30 }),
        preset ("Synth - Sixteenth Bounce",     {  150, note (Sync::sixteenth),     40, 8000, on,  26 }),
        preset ("Synth - Triplet Groove",       {  333, note (Sync::eighthTriplet), 45, 7000, off, 28 }),
        preset ("Bus - Glue Echo 1/8",          {  300, note (Sync::eighth),        20, 5000, off, 12 }),
        preset ("Creative - Runaway 90",        {  380, note (Sync::off),           90, 3000, off, 45 }),
        preset ("Creative - Telephone Tail",    {  320, note (Sync::off),           60, 1800, off, 30 }),
        preset ("Creative - Halftime Smear",    { 1000, note (Sync::half),          65, 3500, on,  38 }),
    };
}
} // namespace kelm::plugins::kelmdelay
