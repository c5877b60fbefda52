#include "GuardedComponentHandler.h"
#include "HostPlugFrame.h"
#include "RawVst3Instance.h"
#include "plugins/delay/processor/Processor.h"

#include <public.sdk/source/common/memorystream.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

// The built module driven by a host whose component handler notes every call back into the host
// made from inside one of the host's own calls. Ardour 7.3 holds a lock while it loads a preset
// through setState and setComponentState, and hangs if the plug-in calls restartComponent back.
namespace
{
using namespace Steinberg;
using HostCall = kelm::test::GuardedComponentHandler::HostCall;
using kelm::test::GuardedComponentHandler;
using kelm::test::HostPlugFrame;
using kelm::test::RawVst3Instance;
using testing::IsEmpty;

const juce::File bundle (KELM_DELAY_BUNDLE);

// A state as a project holds it after the user picked a factory preset: every automatable
// parameter away from its default.
struct PresetState
{
    PresetState()
    {
        EXPECT_TRUE (source.getPresetManager().loadPreset ("Drums - Perc Pingpong 1/8"));
        source.getStateInformation (bytes);
    }

    kelm::plugins::kelmdelay::Processor source;
    juce::MemoryBlock bytes;
};

class Vst3HostCallbacks : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ (plugin.getController().setComponentHandler (&handler), kResultTrue); }
    ~Vst3HostCallbacks() override { plugin.getController().setComponentHandler (nullptr); }

    // How Ardour loads a preset or a project: the component first, then its edit controller.
    void loadState (const juce::MemoryBlock& bytes)
    {
        MemoryStream stream (const_cast<void*> (bytes.getData()), static_cast<TSize> (bytes.getSize()));
        {
            const HostCall call ("IComponent::setState");
            EXPECT_EQ (plugin.getComponent().setState (&stream), kResultTrue);
        }
        stream.seek (0, IBStream::kIBSeekSet, nullptr);
        {
            // kResultOk tells the host that the controller took the state, so it reads the values.
            const HostCall call ("IEditController::setComponentState");
            EXPECT_EQ (plugin.getController().setComponentState (&stream), kResultOk);
        }
    }

    GuardedComponentHandler handler;
    RawVst3Instance plugin { bundle };
};

// The recorder itself: a call made from inside a host call is noted, one made outside is not.
TEST_F (Vst3HostCallbacks, TheHandlerNotesACallMadeFromInsideAHostCallOnly)
{
    {
        const HostCall call ("a host call");
        handler.restartComponent (Vst::kParamValuesChanged);
    }
    handler.restartComponent (Vst::kParamValuesChanged);
    EXPECT_THAT (handler.getCallsFromInside(), testing::ElementsAre ("restartComponent inside a host call"));
    EXPECT_EQ (handler.getCallCount(), 2);
}

TEST_F (Vst3HostCallbacks, AStateLoadCallsNothingBackAndTheHostReadsTheLoadedValues)
{
    const PresetState preset;
    plugin.startProcessing (48000.0, 512);

    loadState (preset.bytes);

    EXPECT_THAT (handler.getCallsFromInside(), IsEmpty());

    // What the host reads back once its calls returned is what was loaded, all seven parameters.
    const auto& loaded = preset.source.getParameters();
    ASSERT_EQ (plugin.getController().getParameterCount(), loaded.size());
    for (int32 i = 0; i < plugin.getController().getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        ASSERT_EQ (plugin.getController().getParameterInfo (i, info), kResultOk);
        EXPECT_NEAR (plugin.getController().getParamNormalized (info.id), loaded[i]->getValue(), 1.0e-6)
            << loaded[i]->getName (64);
    }
}

// With the editor open on Linux, the plug-in's messages run in the host's run loop, on the
// thread that also loads the state: whatever the load queues must wait for the loop.
TEST_F (Vst3HostCallbacks, AStateLoadWithTheEditorOpenInTheHostsRunLoopCallsNothingBack)
{
    const PresetState preset;
    plugin.startProcessing (48000.0, 512);

    HostPlugFrame frame;
    const IPtr<IPlugView> view (plugin.getController().createView (Vst::ViewType::kEditor), false);
    ASSERT_NE (view, nullptr);
    ASSERT_EQ (view->setFrame (&frame), kResultOk);
    ASSERT_EQ (view->attached (frame.windowHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    ASSERT_TRUE (frame.servesPlugin()) << "the plug-in took the host's run loop";
    const auto serveTheLoop = [&frame]
    {
        for (int round = 0; round < 20; ++round)
            frame.pump();
    };
    serveTheLoop();

    loadState (preset.bytes);
    serveTheLoop();
    EXPECT_THAT (handler.getCallsFromInside(), IsEmpty());

    const auto& loaded = preset.source.getParameters();
    for (int32 i = 0; i < plugin.getController().getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        ASSERT_EQ (plugin.getController().getParameterInfo (i, info), kResultOk);
        EXPECT_NEAR (plugin.getController().getParamNormalized (info.id), loaded[i]->getValue(), 1.0e-6)
            << loaded[i]->getName (64);
    }

    EXPECT_EQ (view->removed(), kResultOk);
    view->setFrame (nullptr);
}

TEST_F (Vst3HostCallbacks, NoCallOfTheHostIsAnsweredFromInside)
{
    const PresetState preset;
    auto& controller = plugin.getController();

    const std::pair<const char*, std::function<void()>> hostCalls[] = {
        { "bus arrangement, set-up, activation", [&] { plugin.startProcessing (44100.0, 256); } },
        { "state load", [&] { loadState (preset.bytes); } },
        { "parameter set", [&] {
              for (int32 i = 0; i < controller.getParameterCount(); ++i)
              {
                  Vst::ParameterInfo info {};
                  controller.getParameterInfo (i, info);
                  controller.setParamNormalized (info.id, 1.0 - controller.getParamNormalized (info.id));
              }
          } },
        { "state save", [&] {
              MemoryStream stream;
              plugin.getComponent().getState (&stream);
          } },
        { "deactivation", [&] { plugin.stopProcessing(); } },
        { "re-activation at another rate", [&] { plugin.startProcessing (96000.0, 64); } },
    };

    for (const auto& [name, makeCall] : hostCalls)
    {
        const HostCall call (name);
        makeCall();
    }

    // A call from inside is noted on the calling thread while the host's call lasts, so nothing
    // that comes later can change this; the recorder is checked on its own above.
    EXPECT_THAT (handler.getCallsFromInside(), IsEmpty());
}
} // namespace
