#pragma once

#include "plugins/delay/dsp/BypassMixer.h"
#include "plugins/delay/dsp/DelayEngine.h"
#include "ParameterHandles.h"
#include "ProductInfo.h"
#include "core/MeterLevels.h"
#include "core/ProcessorBase.h"

#include <atomic>

namespace kelm::plugins::kelmdelay
{
/** The delay plug-in: the echo engine with meters and a soft bypass around it. It binds its
    parameters once, so the audio thread never looks one up, and turns them and the host tempo
    into the engine's settings every block. */
class Processor : public kelm::core::ProcessorBase
{
public:
    Processor();
    ~Processor() override;

    /** The name hosts show, which also names the preset and log files. */
    static constexpr const char* pluginName = kelm::product::name;
    /** The version of the state block and of preset files. */
    static constexpr int stateVersion = 2;

    double getTailLengthSeconds() const override;
    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    /** Levels of each block as it enters, and after the mix before the bypass crossfade. */
    kelm::core::MeterLevels& getInputLevels() noexcept { return inputLevels; }
    kelm::core::MeterLevels& getOutputLevels() noexcept { return outputLevels; }

    /** Message thread: a view of the levels opens (true) or closes (false). The audio thread
        measures them only while one is open, as nobody reads them otherwise; it notes clipping
        whenever it plays, so a lamp shows it when a view opens. */
    void showLevels (bool shown) noexcept { levelViews.fetch_add (shown ? 1 : -1, std::memory_order_relaxed); }

    /** What the engine runs at from the next block on: the parameters, with a synced time at
        the host's last valid tempo (120 BPM until a host reports one). Any thread: the audio
        thread runs these settings and the editor draws them. */
    DelayEngine::Settings getSettingsInForce() const noexcept;

    const ParameterHandles& getParameterHandles() const noexcept { return parameterHandles; }

protected:
    void prepareDsp (double sampleRate, int maxBlockSize) override;
    void processDsp (juce::AudioBuffer<float>& buffer) override;

private:
    void readHostTempo();
    bool isBypassed() const noexcept;

    kelm::core::MeterLevels inputLevels;
    kelm::core::MeterLevels outputLevels;
    std::atomic<int> levelViews { 0 };
    const ParameterHandles parameterHandles;
    DelayEngine engine;
    BypassMixer bypassMixer;
    // Written by the audio thread, read by the editor and the host through the settings in force.
    std::atomic<double> hostBpm { 120.0 };
    static_assert (std::atomic<double>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace kelm::plugins::kelmdelay
