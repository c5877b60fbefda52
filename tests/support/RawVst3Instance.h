#pragma once

#include "hosting/PluginModule.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

namespace kelm::test
{
/** A VST3 bundle driven straight through its interfaces, as a host's audio engine drives it,
    with nothing of JUCE's hosting in between: the audio component and the edit controller,
    connected to each other. */
class RawVst3Instance
{
public:
    explicit RawVst3Instance (const juce::File& bundle);
    ~RawVst3Instance();

    /** Stereo in and out, realtime 32-bit processing; active and processing afterwards. */
    void startProcessing (double sampleRate, int maxBlockSize);

    /** Stops processing and deactivates, as a host does before it unloads or re-prepares. */
    void stopProcessing();

    /** One process call on the buffer in place, with the given changes, at a steady 120 BPM.
        inputSilenceFlags marks input channels silent as a host marks them; the output's flags
        come back from the call before, as from a host that reuses its bus buffers. */
    Steinberg::tresult process (juce::AudioBuffer<float>& buffer, Steinberg::Vst::IParameterChanges& changes,
                                Steinberg::uint64 inputSilenceFlags = 0);

    /** The output's silence flags as the last process call left them. */
    Steinberg::uint64 getOutputSilenceFlags() const { return outputSilenceFlags; }

    Steinberg::Vst::IComponent& getComponent() const { return *component; }
    Steinberg::Vst::IEditController& getController() const { return *controller; }

private:
    kelm::hosting::PluginModule module;
    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller;
    Steinberg::Vst::ProcessContext context {};
    bool processing = false;
    Steinberg::uint64 outputSilenceFlags = 0;

    JUCE_DECLARE_NON_COPYABLE (RawVst3Instance)
};
} // namespace kelm::test
