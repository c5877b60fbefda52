/*
 * Tests the delay editor's tap timeline against the processor's parameters. The view polls on a
 * timer, and the tests expect it to repaint only when time, sync, feedback or ping-pong move by
 * more than a small tolerance, and never for tone or mix. RepaintCounter is installed as the
 * view's cached image so that each invalidation can be counted. picture() and samePixels compare
 * whole renders, and they check that a synced note value is drawn like a free time of the same
 * length. The tests call timerCallback directly instead of waiting for the timer, starting from
 * the fixture's 500 ms and 50 % feedback.
 */
#include "ProcessorHarness.h"
#include "WidgetFixture.h"
#include "plugins/delay/dsp/DelayModel.h"
#include "plugins/delay/editor/TapTimelineView.h"

#include <memory>
#include <optional>

namespace
{
using kelm::plugins::kelmdelay::TapTimelineView;
using kelm::test::setValue;
namespace model = kelm::plugins::kelmdelay::model;

// Sync indices as floats, so they can be stored straight into the raw atomic values the view
// polls.
const auto halfNote = (float) model::indexOf (model::Sync::half);
const auto quarterNote = (float) model::indexOf (model::Sync::quarter);

/** Counts the view's repaint requests: JUCE tells a component's cached image about every
    region that becomes invalid. */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    // Invalidations seen since countRepaints last reset it.
    int count = 0;

    void paint (juce::Graphics&) override {}
    // Routes a whole-view invalidation through invalidate, so it counts once, like a region.
    bool invalidateAll() override { return invalidate ({}); }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return false;
    }
    void releaseResources() override {}
};

class TapTimelineViewTest : public kelm::test::WidgetFixture
{
protected:
    // Declared in the derived fixture, so it is built after the base class has created the
    // processor and theme it reads.
    TapTimelineView view { processor, theme };

    TapTimelineViewTest()
    {
        // Fixed size, so that pixel positions such as (53, 26) in the picture tests stay
        // meaningful.
        view.setBounds (0, 0, 532, 200);
        // 500 ms is one beat at the processor's 120 BPM, which the sync tests rely on.
        setValue (state.parameters, model::time.id, 500.0f);
        setValue (state.parameters, model::feedback.id, 50.0f);
    }

    /** The values the host and the audio thread write, which the view polls; stored
        directly, so that they are not rounded to the parameter's step. */
    void storeRaw (const char* id, float value) { state.parameters.getRawParameterValue (id)->store (value); }

    /** Counts from here on: showing the view and installing the counter repaint it too. */
    RepaintCounter& countRepaints()
    {
        view.setVisible (true);
        auto counter = std::make_unique<RepaintCounter>();
        auto& repaints = *counter;
        // The component takes ownership of the released counter, so the returned reference stays
        // valid while the view lives.
        view.setCachedComponentImage (counter.release());
        // Reset last, because showing the view and installing the counter both invalidate it.
        repaints.count = 0;
        return repaints;
    }

    // Rendered at scale 1, so the image pixels map one to one onto the view's 532 by 200 bounds.
    juce::Image picture() { return view.createComponentSnapshot (view.getLocalBounds(), false, 1.0f); }
};

/** A parameter set to a value, and whether the timeline should show the change. */
struct Change
{
    const char* id;
    float value;
    bool shows;
};

// Images of different sizes never match. Otherwise every pixel is compared, and the first
// difference ends the search.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST_F (TapTimelineViewTest, PollsEvery100MsAndRepaintsOnlyForRealChanges)
{
    EXPECT_EQ (view.getTimerInterval(), 100);

    auto& repaints = countRepaints();

    // The first poll repaints even though nothing has changed since construction.
    view.timerCallback();
    EXPECT_EQ (repaints.count, 1) << "the first poll draws the current settings";
    view.timerCallback();
    EXPECT_EQ (repaints.count, 1) << "nothing changed";

    // The pairs bracket each tolerance: a 0.005 ms time drift is ignored but 0.02 ms shows, and
    // 0.01 % feedback is ignored but 0.1 % shows. A sync of 0.01 does not reach a note index, and
    // a quarter note at 120 BPM equals the 500 ms baseline.
    for (const auto& c : { Change { model::time.id, 500.005f, false },
                           Change { model::time.id, 500.02f, true },
                           Change { model::feedback.id, 50.01f, false },
                           Change { model::feedback.id, 50.1f, true },
                           Change { model::sync.id, 0.01f, false },
                           Change { model::sync.id, halfNote, true },
                           Change { model::sync.id, quarterNote, false }, // at 120 BPM the same 500 ms
                           Change { model::pingpong.id, 1.0f, true } })
    {
        // Each case first returns to the baseline and polls, so that the measured repaint comes
        // only from its own change and not from the previous case's.
        storeRaw (model::time.id, 500.0f);
        storeRaw (model::feedback.id, 50.0f);
        storeRaw (model::sync.id, 0.0f);
        storeRaw (model::pingpong.id, 0.0f);
        view.timerCallback();
        const auto before = repaints.count;

        storeRaw (c.id, c.value);
        view.timerCallback();
        EXPECT_EQ (repaints.count - before, c.shows ? 1 : 0) << c.id << " = " << c.value;
    }
}

// 500.006 stays within the tolerance of the drawn 500, but 500.012 is 0.012 away from it, even
// though it is only 0.006 from the last polled value.
TEST_F (TapTimelineViewTest, SmallDriftsRepaintOnceTheyAddUp)
{
    auto& repaints = countRepaints();
    view.timerCallback();

    storeRaw (model::time.id, 500.006f);
    view.timerCallback();
    EXPECT_EQ (repaints.count, 1);
    storeRaw (model::time.id, 500.012f);
    view.timerCallback();
    EXPECT_EQ (repaints.count, 2) << "compared with the value last drawn, not the last polled";
}

TEST_F (TapTimelineViewTest, ToneAndMixDoNotRepaint)
{
    auto& repaints = countRepaints();
    view.timerCallback();

    // setValue goes through the parameter tree, so it reaches the same raw values the view polls.
    setValue (state.parameters, model::tone.id, 1000.0f);
    setValue (state.parameters, model::mix.id, 80.0f);
    view.timerCallback();
    EXPECT_EQ (repaints.count, 1);

    setValue (state.parameters, model::feedback.id, 60.0f);
    view.timerCallback();
    EXPECT_EQ (repaints.count, 2) << "a host change reaches the view on its next poll";
}

TEST_F (TapTimelineViewTest, PictureFollowsTheFourSettingsOnly)
{
    const auto reference = picture();
    // The fixture's defaults draw the dry sound's dot at this pixel in the theme's accent colour.
    EXPECT_EQ (reference.getPixelAt (53, 26), theme.accent) << "the dry sound's dot, opaque at level 1";

    for (const auto& c : { Change { model::time.id, 700.0f, true },
                           Change { model::sync.id, halfNote, true },
                           Change { model::feedback.id, 80.0f, true },
                           Change { model::pingpong.id, 1.0f, true },
                           Change { model::tone.id, 1000.0f, false },
                           Change { model::mix.id, 80.0f, false } })
    {
        // Each setting is restored after its snapshot, so every case differs from the reference in
        // that setting alone.
        const auto before = kelm::test::valueOf (state.parameters, c.id);
        setValue (state.parameters, c.id, c.value);
        EXPECT_EQ (! samePixels (picture(), reference), c.shows) << c.id;
        setValue (state.parameters, c.id, before);
    }
}

TEST_F (TapTimelineViewTest, SyncedQuarterDrawsLikeFree500Ms)
{
    const auto free = picture();

    // The time knob is set far from 500 ms to show that it is ignored while synced.
    setValue (state.parameters, model::time.id, 1234.0f);
    setValue (state.parameters, model::sync.id, quarterNote);
    EXPECT_TRUE (samePixels (picture(), free)) << "\"1/4\" at 120 BPM before any audio, the time knob ignored";
}

TEST_F (TapTimelineViewTest, DrawsSyncedTimesAtTheHostTempoAndFollowsItsChanges)
{
    kelm::test::TestPlayHead playHead;
    processor.setPlayHead (&playHead);
    // Prepared before any block is processed, so the first case still sees the processor's own 120
    // BPM.
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;

    auto& repaints = countRepaints();
    // Stored before the first poll, so each poll below is expected to repaint because the beat
    // length changes: 500, then 666.67, then 428.57 ms.
    storeRaw (model::sync.id, quarterNote);

    struct Case
    {
        const char* what;
        std::optional<double> hostBpm;
        float beatMs;
    };
    int pictures = 0;
    for (const auto& c : { Case { "before any audio, at the processor's 120 BPM", std::nullopt, 500.0f },
                           Case { "the host plays at 90 BPM", 90.0, (float) (60000.0 / 90.0) },
                           Case { "the host changes to 140 BPM", 140.0, (float) (60000.0 / 140.0) } })
    {
        // The first case processes no block, so the processor has not yet read a tempo from the
        // play head.
        if (c.hostBpm)
        {
            playHead.bpm = c.hostBpm;
            block.clear();
            // One processed block lets the processor take the play head's new tempo.
            processor.processBlock (block, midi);
        }
        view.timerCallback();
        EXPECT_EQ (repaints.count, ++pictures) << c.what;

        const auto synced = picture();
        // Switching to free time at exactly one beat (60000 / 90 = 666.67 ms at 90 BPM) must give
        // the same pixels as the synced quarter note.
        storeRaw (model::sync.id, 0.0f);
        storeRaw (model::time.id, c.beatMs);
        EXPECT_TRUE (samePixels (picture(), synced)) << c.what << ": drawn as a free time of one beat";
        // Sync is restored so that the next case's poll changes only the tempo.
        storeRaw (model::sync.id, quarterNote);
    }
    // Detached because the play head is a local that dies at the end of the test.
    processor.setPlayHead (nullptr);
}
} // namespace
