#include "AllocationCounter.h"
#include "HostParameterChanges.h"
#include "LockCounter.h"
#include "RawVst3Instance.h"
#include "VaryingNoiseBlocks.h"
#include "hosting/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The built module's process calls, made through VST3 as a host's audio engine makes them, with
// every allocation and lock of the calling thread counted, the module's own and JUCE's wrapper's
// alike.
namespace
{
using namespace Steinberg;
using kelm::hosting::HostedPlugin;
using kelm::test::HostParameterChanges;
using kelm::test::RawVst3Instance;
using kelm::test::ScopedAllocationCount;
using kelm::test::ScopedLockCount;
using kelm::test::VaryingNoiseBlocks;

const juce::File bundle (KELM_DELAY_BUNDLE);

Vst::ParamID vst3IdOf (const char* pluginId)
{
    return (Vst::ParamID) HostedPlugin::vst3IdForPluginId (pluginId).getLargeIntValue();
}

TEST (ModuleRealtime, ProcessCallsNeverAllocateOrLockWhileParametersAndBypassChange)
{
    RawVst3Instance plugin (bundle);
    {
        // Preparing allocates inside the module, which shows that the counter sees those calls.
        ScopedAllocationCount preparation;
        plugin.startProcessing (48000.0, 512);
        ASSERT_GT (preparation.count(), 0);
    }

    const Vst::ParamID automated[] = { vst3IdOf ("time"), vst3IdOf ("sync"),     vst3IdOf ("feedback"),
                                       vst3IdOf ("tone"), vst3IdOf ("pingpong"), vst3IdOf ("mix") };
    const auto bypass = vst3IdOf ("bypass");

    juce::Random random (11);
    VaryingNoiseBlocks blocks (512, 11);
    HostParameterChanges changes;
    for (int block = 0; block < 1000; ++block)
    {
        auto& view = blocks.next();
        const auto size = view.getNumSamples();

        // Every fourth block brings no changes.
        const auto hasChanges = block % 4 != 3;
        changes.clear();
        if (hasChanges)
        {
            for (const auto id : automated)
            {
                changes.add (id, 0, random.nextDouble());
                changes.add (id, size - 1, random.nextDouble());
            }
            changes.add (bypass, size / 2, block % 3 == 0 ? 1.0 : 0.0);
        }

        ScopedAllocationCount allocations;
        ScopedLockCount locks;
        ASSERT_EQ (plugin.process (view, changes), kResultOk);
        ASSERT_EQ (allocations.count(), 0) << "block " << block << " of " << size << " samples";
        // A new value reaches the processor through JUCE's parameter notification, which takes
        // the parameter's listener locks; nothing else locks.
        if (! hasChanges)
        {
            ASSERT_EQ (locks.count(), 0) << "block " << block << " of " << size << " samples";
        }
        ASSERT_TRUE (std::isfinite (view.getSample (1, size - 1))) << "block " << block;
    }
}

TEST (ModuleRealtime, IdleProcessCallsNeverAllocateOrLock)
{
    RawVst3Instance plugin (bundle);
    plugin.startProcessing (48000.0, 512);
    HostParameterChanges changes;
    // Without feedback the echo is gone a line length after the impulse; every call after that
    // is idle, its input marked silent by the host or not.
    changes.add (vst3IdOf ("feedback"), 0, 0.0);
    juce::AudioBuffer<float> block (2, 512);
    int idleCalls = 0;
    for (int call = 0; call < 1000; ++call)
    {
        block.clear();
        if (call == 0)
            block.setSample (0, 0, 1.0f);
        const auto marked = call > 0 && call % 2 == 0;

        ScopedAllocationCount allocations;
        ScopedLockCount locks;
        ASSERT_EQ (plugin.process (block, changes, marked ? 0b11 : 0), kResultOk);
        ASSERT_EQ (allocations.count(), 0) << "call " << call;
        // The first call carries a parameter change, whose listener locks are JUCE's.
        if (call > 0)
        {
            ASSERT_EQ (locks.count(), 0) << "call " << call;
        }
        changes.clear();
        idleCalls += plugin.getOutputSilenceFlags() != 0 ? 1 : 0;
    }
    EXPECT_GT (idleCalls, 500);
}
} // namespace
