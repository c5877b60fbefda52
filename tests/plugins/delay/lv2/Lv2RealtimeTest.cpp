#include "AllocationCounter.h"
#include "BuildLv2Path.h"
#include "LockCounter.h"
#include "RawLv2Instance.h"
#include "VaryingNoiseBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

// The LV2 plug-in's run() as a host's audio engine calls it, with every allocation and lock of
// the calling thread counted.
namespace
{
[[maybe_unused]] auto* const lv2Paths =
    ::testing::AddGlobalTestEnvironment (new kelm::test::BuildLv2Path (KELM_DELAY_LV2_FOLDER, KELM_LV2_TEST_HOME));

using kelm::test::RawLv2Instance;
using kelm::test::ScopedAllocationCount;
using kelm::test::ScopedLockCount;
using kelm::test::VaryingNoiseBlocks;

TEST (Lv2Realtime, RunNeverAllocatesWhileParametersAndTheHostsBypassChange)
{
    std::unique_ptr<RawLv2Instance> plugin;
    {
        // Instantiating allocates inside the plug-in, which shows that the counter sees its calls.
        ScopedAllocationCount instantiation;
        plugin = std::make_unique<RawLv2Instance> (KELM_DELAY_LV2_URI, 48000.0, 512);
        ASSERT_GT (instantiation.count(), 0);
    }
    ASSERT_FALSE (::testing::Test::HasFailure());

    juce::Random random (11);
    VaryingNoiseBlocks blocks (512, 11);
    for (int block = 0; block < 1000; ++block)
    {
        auto& view = blocks.next();
        const auto size = view.getNumSamples();

        // Every other block carries new values for every parameter and flips the host's switch.
        const auto changes = block % 2 == 0;
        if (changes)
        {
            plugin->setParameter ("time", 1.0f + 1999.0f * random.nextFloat());
            plugin->setParameter ("sync", (float) random.nextInt (13));
            plugin->setParameter ("feedback", 95.0f * random.nextFloat());
            plugin->setParameter ("tone", 500.0f + 19500.0f * random.nextFloat());
            plugin->setParameter ("pingpong", (float) random.nextInt (2));
            plugin->setParameter ("mix", 100.0f * random.nextFloat());
            plugin->setParameter ("bypass", block % 8 == 0 ? 1.0f : 0.0f);
            plugin->setEnabled (block % 6 != 0);
        }

        ScopedAllocationCount allocations;
        ScopedLockCount locks;
        plugin->run (view);
        ASSERT_EQ (allocations.count(), 0) << "block " << block << " of " << size << " samples";
        // A new value reaches the processor through JUCE's parameter notification, which takes
        // the parameter's listener locks, as in the VST3 wrapper; nothing else locks.
        if (! changes)
        {
            ASSERT_EQ (locks.count(), 0) << "block " << block;
        }
        ASSERT_TRUE (std::isfinite (view.getSample (1, size - 1))) << "block " << block;
        ASSERT_EQ (plugin->getReportedLatency(), 0.0f) << "block " << block;
    }
}
TEST (Lv2Realtime, TellsTheHostEveryValueAtStartAndWhenAsked)
{
    // A host knows an LV2 parameter's value only from the plug-in's messages.
    RawLv2Instance plugin (KELM_DELAY_LV2_URI, 48000.0, 512);
    juce::AudioBuffer<float> audio (2, 64);
    audio.clear();
    const std::map<std::string, float> defaults { { "time", 350.0f }, { "sync", 0.0f }, { "feedback", 35.0f },
                                                  { "tone", 8000.0f }, { "pingpong", 0.0f }, { "mix", 25.0f },
                                                  { "bypass", 0.0f } };
    plugin.run (audio);
    EXPECT_EQ (plugin.sentValues(), defaults);

    plugin.run (audio);
    EXPECT_TRUE (plugin.sentValues().empty()) << "nothing new, nothing sent";

    plugin.setParameter ("time", 480.0f);
    plugin.run (audio);
    plugin.requestValues();
    plugin.run (audio);
    auto expected = defaults;
    expected["time"] = 480.0f;
    EXPECT_EQ (plugin.sentValues(), expected);
}
} // namespace
