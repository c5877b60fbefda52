#pragma once

#include "FactoryPreset.h"
#include "PresetManager.h"
#include "ProcessorInfo.h"
#include "SilenceFlags.h"
#include "StateManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace kelm::core
{
/** The audio-processor frame shared by the family's plug-ins: buses, the parameter tree with
    its "bypass" parameter, state, programs and the host callback. A plug-in implements the
    three hooks; the frame guarantees processDsp never sees more samples than prepareDsp was
    told. Every instance is logged and keeps the freeze watchdog running (FreezeWatchdog). */
class ProcessorBase : public juce::AudioProcessor, public SilenceFlags
{
public:
    ProcessorBase (ProcessorInfo info, juce::AudioProcessorValueTreeState::ParameterLayout layout,
                   std::vector<FactoryPreset> factoryPresets);
    ~ProcessorBase() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& name) override;
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void setInputMarkedSilent (bool marked) noexcept override { inputMarkedSilent = marked; }
    bool isOutputSilent() const noexcept override { return outputSilent; }

    const ProcessorInfo& getInfo() const { return info; }
    StateManager& getStateManager() { return stateManager; }
    PresetManager& getPresetManager() { return presetManager; }

protected:
    /** Allocate and reset everything the processing needs; maxBlockSize is at least 1. */
    virtual void prepareDsp (double sampleRate, int maxBlockSize) = 0;

    /** Audio thread: 1 to maxBlockSize samples, processed in place. */
    virtual void processDsp (juce::AudioBuffer<float>& buffer) = 0;

    virtual void releaseDsp() {}

    /** Within processDsp: the host marked every input channel of this block silent, so the block
        counts as zeros whatever values it holds. */
    bool isInputMarkedSilent() const noexcept { return inputMarkedSilent; }

    /** Within processDsp: the block's output is exact zeros because nothing was left to play. */
    void markOutputSilent() noexcept { dspOutputSilent = true; }

private:
    bool processSubBlock (juce::AudioBuffer<float>& block);

    ProcessorInfo info;
    StateManager stateManager;
    PresetManager presetManager;
    juce::AudioParameterBool* bypassParameter = nullptr;
    bool prepared = false;
    int maxBlockSize = 512;
    bool inputMarkedSilent = false;
    bool dspOutputSilent = false;
    bool outputSilent = false;

public:
    /** Filled by the first editor with a handle on the GUI's shared typeface cache, so that the
        cache lives as long as the processor and reopening the editor does not rebuild it. Held
        without its type, because the core does not depend on the GUI. */
    std::shared_ptr<void> typefaceCacheRef;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorBase)
};
} // namespace kelm::core
