/*
 * Checks the delay plug-in's factory presets against an expected table of names and six parameter
 * values per row. It then loads every row through a processor's preset manager and confirms that
 * the parameter tree takes those values while bypass keeps its own. It also checks that deleting
 * "Default" leaves the factory count at 19, and that loading "Default" gives back every
 * parameter's fresh normalised value.
 */
#include "ParameterValues.h"
#include "hosting/ScopedConfigHome.h"

#include "plugins/delay/processor/FactoryPresets.h"
#include "plugins/delay/processor/Processor.h"

#include <gtest/gtest.h>

namespace
{
using kelm::plugins::kelmdelay::Processor;
using kelm::test::valueOf;

// One expected preset; sync and pingpong are choice indices stored as floats, and the field order
// matches the pairs built in the first test.
struct FactoryRow
{
    const char* name;
    float time, sync, feedback, tone, pingpong, mix;
};

// The first test compares this table by index, so rows must stay in the order makeFactoryPresets
// returns them.
const FactoryRow expectedTable[] = {
    { "Default", 350, 0, 35, 8000, 0, 25 },
    { "Vocals - Slap 80ms", 80, 0, 8, 6500, 0, 22 },
    { "Vocals - Quarter Echo", 500, 3, 40, 7000, 0, 24 },
    { "Vocals - Whisper Tail", 420, 0, 58, 3200, 0, 16 },
    { "Vocals - Eighth Throw", 300, 4, 25, 5500, 0, 30 },
    { "Drums - Snare 1/16", 120, 5, 20, 4500, 0, 18 },
    { "Drums - Perc Pingpong 1/8", 250, 4, 35, 6000, 1, 22 },
    { "Drums - Room Slap", 60, 0, 5, 5000, 0, 15 },
    { "Guitar - Dotted 1/8 Pingpong", 375, 8, 45, 6500, 1, 28 },
    { "Guitar - Dub Tape", 460, 0, 68, 2500, 0, 35 },
    { "Guitar - Country Slap", 110, 0, 12, 7500, 0, 25 },
    { "Guitar - Ambient Wash", 900, 0, 72, 4000, 1, 40 },
    { "Synth - Wide 1/4", 500, 3, 50, 9000, 1, 30 },
    { "Synth - Sixteenth Bounce", 150, 5, 40, 8000, 1, 26 },
    { "Synth - Triplet Groove", 333, 11, 45, 7000, 0, 28 },
    { "Bus - Glue Echo 1/8", 300, 4, 20, 5000, 0, 12 },
    { "Creative - Runaway 90", 380, 0, 90, 3000, 0, 45 },
    { "Creative - Telephone Tail", 320, 0, 60, 1800, 0, 30 },
    { "Creative - Halftime Smear", 1000, 2, 65, 3500, 1, 38 },
};

TEST (FactoryPresets, TableListsSixParametersPerRowInOrder)
{
    const auto table = kelm::plugins::kelmdelay::makeFactoryPresets();
    ASSERT_EQ (table.size(), std::size (expectedTable));
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& row = expectedTable[i];
        EXPECT_EQ (table[i].name, row.name);
        // Vector equality compares pair by pair, so the factory row must list its parameters in
        // exactly this order and hold no bypass entry.
        const std::vector<std::pair<juce::String, float>> values {
            { "time", row.time }, { "sync", row.sync },         { "feedback", row.feedback },
            { "tone", row.tone }, { "pingpong", row.pingpong }, { "mix", row.mix },
        };
        EXPECT_EQ (table[i].values, values) << row.name;
    }
}

TEST (FactoryPresets, EveryRowLoadsThroughThePresetManager)
{
    kelm::hosting::ScopedConfigHome configHome;
    Processor processor;
    auto& tree = processor.getStateManager().parameters;
    auto& presets = processor.getPresetManager();
    EXPECT_EQ (presets.getFactoryPresetNames().size(), 19);

    // Bypass is switched on before any load; since no row carries bypass, it must still read 1
    // after every preset.
    kelm::test::setValue (tree, "bypass", 1.0f);
    for (const auto& row : expectedTable)
    {
        ASSERT_TRUE (presets.loadPreset (row.name)) << row.name;
        EXPECT_EQ (presets.getCurrentPresetName(), row.name);
        EXPECT_FLOAT_EQ (valueOf (tree, "time"), row.time) << row.name;
        EXPECT_FLOAT_EQ (valueOf (tree, "sync"), row.sync) << row.name;
        EXPECT_FLOAT_EQ (valueOf (tree, "feedback"), row.feedback) << row.name;
        EXPECT_FLOAT_EQ (valueOf (tree, "tone"), row.tone) << row.name;
        EXPECT_FLOAT_EQ (valueOf (tree, "pingpong"), row.pingpong) << row.name;
        EXPECT_FLOAT_EQ (valueOf (tree, "mix"), row.mix) << row.name;
        EXPECT_FLOAT_EQ (valueOf (tree, "bypass"), 1.0f) << row.name;
    }

    // A factory name passed to deletePreset must not shrink the factory list, which stays at 19.
    presets.deletePreset ("Default");
    EXPECT_EQ (presets.getFactoryPresetNames().size(), 19);
}

TEST (FactoryPresets, DefaultIsTheParameterDefaults)
{
    kelm::hosting::ScopedConfigHome configHome;
    Processor fresh;
    const auto defaults = kelm::test::normalisedValues (fresh);

    // Loading a different preset first makes sure the "Default" load really moves every value back
    // rather than leaving untouched defaults in place.
    Processor processor;
    ASSERT_TRUE (processor.getPresetManager().loadPreset ("Creative - Runaway 90"));
    ASSERT_TRUE (processor.getPresetManager().loadPreset ("Default"));
    EXPECT_EQ (kelm::test::normalisedValues (processor), defaults);
}
} // namespace
