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

    /** One process call on the buffer in place, with the given changes, at a steady 120 BPM. */
    Steinberg::tresult process (juce::AudioBuffer<float>& buffer, Steinberg::Vst::IParameterChanges& changes);

    Steinberg::Vst::IComponent& getComponent() const { return *component; }
    Steinberg::Vst::IEditController& getController() const { return *controller; }

private:
    kelm::hosting::PluginModule module;
    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller;
    Steinberg::Vst::ProcessContext context {};
    bool processing = false;

    JUCE_DECLARE_NON_COPYABLE (RawVst3Instance)
};
} // namespace kelm::test
