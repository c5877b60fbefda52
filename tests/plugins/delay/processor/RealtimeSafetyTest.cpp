#include "AllocationCounter.h"
#include "ProcessorHarness.h"
#include "LockCounter.h"
#include "core/ParameterFactory.h"
#include "plugins/delay/dsp/DelayModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <functional>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

namespace
{
using kelm::test::ProcessorHarness;
using kelm::test::ScopedAllocationCount;
using kelm::test::ScopedLockCount;
namespace model = kelm::plugins::kelmdelay::model;
using kelm::core::ParameterFactory;

TEST (RealtimeSafety, TheCounterSeesEveryKindOfAllocation)
{
    // Each allocation is used or kept, so the compiler cannot drop it.
    static std::unique_ptr<int> kept;
    const std::function<float()> allocations[] = {
        [] { kept = std::make_unique<int> (3); return (float) *kept; },
        [] { juce::HeapBlock<float> block (16, true); return block[15]; },
        [] { juce::AudioBuffer<float> buffer (2, 64); buffer.clear(); return buffer.getSample (1, 63); },
        [] { std::vector<float> values (100, 2.0f); return values.back(); },
    };
    for (const auto& allocation : allocations)
    {
        ScopedAllocationCount counter;
        EXPECT_GE (allocation(), 0.0f);
        EXPECT_GE (counter.count(), 1);
    }
}

TEST (RealtimeSafety, TheCounterSeesEveryKindOfLock)
{
    static std::mutex mutex;
    static std::shared_mutex shared;
    static juce::CriticalSection criticalSection;
    static juce::WaitableEvent signalled;
    signalled.signal();
    const std::function<void()> locks[] = {
        [] { const std::lock_guard<std::mutex> hold (mutex); },
        [] { const std::shared_lock<std::shared_mutex> hold (shared); },
        [] { const std::unique_lock<std::shared_mutex> hold (shared); },
        [] { const juce::ScopedLock hold (criticalSection); },
        [] { signalled.wait (0); },
    };
    for (const auto& lock : locks)
    {
        ScopedLockCount counter;
        lock();
        EXPECT_GE (counter.count(), 1);
    }
}

/** A value anywhere in the parameter's range. */
void setAnywhere (ProcessorHarness& engine, const model::Parameter& parameter, juce::Random& random)
{
    engine.set (parameter.id, parameter.min + (parameter.max - parameter.min) * random.nextFloat());
}

/** Host-side changes between blocks: everything a user or an automation lane can do. */
void changeEverything (ProcessorHarness& engine, juce::Random& random, int block)
{
    const std::optional<double> tempos[] = { 90.0, 140.0, 15.0, std::numeric_limits<double>::quiet_NaN(),
                                             std::nullopt, 1000.0, 60.0 };
    engine.playHead.bpm = tempos[block % 7];
    // Large jumps every block: a crossfade is always running, so new ones queue behind it.
    setAnywhere (engine, model::time, random);
    const auto noteValues = (int) model::noteValues.size();
    engine.set (model::sync.id, block % 9 < 4 ? 0.0f : (float) (1 + block % (noteValues - 1)));
    setAnywhere (engine, model::feedback, random);
    setAnywhere (engine, model::tone, random);
    setAnywhere (engine, model::mix, random);
    engine.set (model::pingpong.id, block % 5 < 2 ? 1.0f : 0.0f);
    engine.set (ParameterFactory::bypassId, block % 3 == 0 ? 1.0f : 0.0f);
}

TEST (RealtimeSafety, TheAudioThreadNeverAllocatesOrLocks)
{
    constexpr int maxBlockSize = 512;
    ProcessorHarness engine ({}, 48000.0, maxBlockSize);
    juce::Random random (3);
    auto input = kelm::test::noise (2, 4 * maxBlockSize, 0.7f);

    for (int block = 0; block < 2000; ++block)
    {
        changeEverything (engine, random, block);
        // Every size from 1 to the maximum, and now and then a larger host block to split.
        const auto size = block % 50 == 49 ? 3 * maxBlockSize + 17 : 1 + (block * 37) % maxBlockSize;
        juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), block % 11 == 0 ? 1 : 2, size);

        ScopedAllocationCount allocations;
        ScopedLockCount locks;
        engine.process (view);
        ASSERT_EQ (allocations.count(), 0) << "block " << block << " of " << size << " samples";
        ASSERT_EQ (locks.count(), 0) << "block " << block << " of " << size << " samples";
        ASSERT_TRUE (std::isfinite (view.getSample (0, size - 1))) << "block " << block;
    }
}

TEST (RealtimeSafety, TheIdlePathNeverAllocatesOrLocks)
{
    // Without feedback the echoes are gone a line length after the sound; from then on silence,
    // plain or marked by the host and left near zero, takes the idle path, in every block size,
    // split host blocks included, until sound wakes the processor again.
    constexpr int maxBlockSize = 512;
    ProcessorHarness engine ({ { model::time.id, 1.0f }, { model::feedback.id, 0.0f } }, 48000.0, maxBlockSize);
    auto input = kelm::test::noise (2, 3 * maxBlockSize + 17, 0.5f);

    int idleBlocks = 0;
    for (int block = 0; block < 3000; ++block)
    {
        const auto size = block % 50 == 49 ? 3 * maxBlockSize + 17 : 1 + (block * 37) % maxBlockSize;
        const auto sound = block == 0 || block == 1500;
        const auto marked = ! sound && block % 2 == 0;
        auto view = kelm::test::noise (2, size, 0.5f, block);
        if (! sound)
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (view.getWritePointer (channel), marked ? 1.0e-7f : 0.0f, size);

        ScopedAllocationCount allocations;
        ScopedLockCount locks;
        engine.processor.setInputMarkedSilent (marked);
        engine.process (view);
        ASSERT_EQ (allocations.count(), 0) << "block " << block << " of " << size << " samples";
        ASSERT_EQ (locks.count(), 0) << "block " << block << " of " << size << " samples";
        idleBlocks += engine.processor.isOutputSilent() ? 1 : 0;
    }
    EXPECT_GT (idleBlocks, 1500);
}

TEST (RealtimeSafety, SilentTailDecaysToExactZeroWithoutDenormals)
{
    for (const auto& [pingPong, toneHz] : { std::pair { 0.0f, 20000.0f }, std::pair { 1.0f, 20000.0f },
                                            std::pair { 0.0f, 500.0f }, std::pair { 1.0f, 500.0f } })
    {
        ProcessorHarness engine ({ { model::feedback.id, 95.0f },
                                { model::time.id, 1.0f },
                                { model::mix.id, 100.0f },
                                { model::tone.id, toneHz },
                                { model::pingpong.id, pingPong } });
        engine.render (kelm::test::noise (2, 24000, 0.5f));

        // With mix at 100 % the output is the wet signal that feeds the lines, so a run of exact
        // zeros longer than a line means every stored sample is zero too.
        constexpr int seconds = 20;
        juce::AudioBuffer<float> silence (2, 512);
        int lastNonZero = -1;
        for (int start = 0; start < seconds * 48000; start += 512)
        {
            silence.clear();
            engine.process (silence);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 512; ++i)
                {
                    const auto y = silence.getSample (channel, i);
                    ASSERT_NE (std::fpclassify (y), FP_SUBNORMAL) << pingPong << " " << toneHz << " at " << start + i;
                    if (y != 0.0f)
                        lastNonZero = std::max (lastNonZero, start + i);
                }
        }
        EXPECT_GT (lastNonZero, 0) << pingPong << " " << toneHz;
        EXPECT_LT (lastNonZero, (seconds - 3) * 48000) << pingPong << " " << toneHz;
    }
}
} // namespace
