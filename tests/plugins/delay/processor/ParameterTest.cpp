/*
 * Checks the delay's host parameters as a live Processor builds them: the text each value shows,
 * what typed text reads back as, ranges, steps, skews, snapping, host order and defaults. A
 * fixture owns one Processor and reaches its parameters through the state manager's value tree. It
 * turns plain values into the normalised 0 to 1 form that getText and getValueForText work in.
 * Further tests build trees that lack or mistype one parameter and expect ParameterHandles to
 * refuse to bind. The last test checks the captions and two-language tooltips against the model's
 * ranges.
 */
#include "core/ParameterFactory.h"
#include "plugins/delay/dsp/DelayModel.h"
#include "plugins/delay/processor/ParameterHandles.h"
#include "plugins/delay/processor/ParameterTexts.h"
#include "plugins/delay/processor/Processor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace
{
using kelm::core::ParameterFactory;
namespace model = kelm::plugins::kelmdelay::model;

// One value and its text. textFor checks the text a value shows, and the typed-text test reads the
// text back and expects the value.
struct TextCase
{
    const char* id;
    float value;
    const char* expected;
};

class DelayParameters : public testing::Test
{
protected:
    kelm::plugins::kelmdelay::Processor processor;
    juce::AudioProcessorValueTreeState& tree = processor.getStateManager().parameters;

    // Dereferences the tree's answer with no check, so every id passed here must exist in the
    // tree.
    juce::RangedAudioParameter& parameter (const char* id) { return *tree.getParameter (id); }

    // getText takes a normalised value, so the plain value goes through the parameter's own range
    // first. The 1024 limit keeps the length out of play.
    juce::String textFor (const char* id, float value)
    {
        auto& p = parameter (id);
        return p.getText (p.convertTo0to1 (value), 1024);
    }
};

TEST_F (DelayParameters, ValueTextsInTheirUnits)
{
    // Times under 10 ms keep one decimal and longer ones none. 9.96 still shows "10.0 ms", so the
    // format is picked from the unrounded value. Tone switches from whole Hz to kHz with one
    // decimal at 1000 in the same way, and 999.6 shows "1000 Hz". Percentages round to whole
    // numbers, with 24.5 going up to 25.
    const TextCase cases[] = {
        { "time", 350.0f, "350 ms" },   { "time", 9.5f, "9.5 ms" },      { "time", 1.0f, "1.0 ms" },
        { "time", 2000.0f, "2000 ms" }, { "time", 9.96f, "10.0 ms" },    { "tone", 8000.0f, "8.0 kHz" },
        { "tone", 500.0f, "500 Hz" },   { "tone", 20000.0f, "20.0 kHz" }, { "tone", 999.6f, "1000 Hz" },
        { "mix", 25.0f, "25 %" },       { "mix", 24.5f, "25 %" },        { "mix", 0.0f, "0 %" },
        { "mix", 100.0f, "100 %" },     { "feedback", 35.0f, "35 %" },   { "feedback", 95.0f, "95 %" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (textFor (c.id, c.value), c.expected) << c.id << " at " << c.value;
}

TEST_F (DelayParameters, TextsIgnoreTheRequestedLength)
{
    auto& time = parameter ("time");
    const auto normalised = time.convertTo0to1 (350.0f);
    // A limit of 2, or even 0, characters still yields the whole text.
    EXPECT_EQ (time.getText (normalised, 2), "350 ms");
    EXPECT_EQ (time.getText (normalised, 0), "350 ms");
}

TEST_F (DelayParameters, SubMillisecondTextsShowTwoDecimals)
{
    // 0.5 is outside the delay's range, so check the maker's text directly.
    EXPECT_EQ (ParameterFactory::msText (0.5f), "0.50 ms");
}

TEST_F (DelayParameters, RangesStepsAndSkews)
{
    struct RangeCase
    {
        const char* id;
        float start, end, interval, centre;
    };
    // Each centre is the plain value expected at normalised 0.5, and back again. Time and tone are
    // skewed so their centre sits low in the range: tone's centre is the geometric mean of 500 and
    // 20000, about 3162 Hz. Feedback and mix are linear, with the midpoint as centre.
    const RangeCase cases[] = {
        { "time", 1.0f, 2000.0f, 0.01f, 300.0f },
        { "tone", 500.0f, 20000.0f, 0.1f, std::sqrt (500.0f * 20000.0f) },
        { "feedback", 0.0f, 95.0f, 0.1f, 47.5f },
        { "mix", 0.0f, 100.0f, 0.1f, 50.0f },
    };
    for (const auto& c : cases)
    {
        const auto& range = parameter (c.id).getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, c.start) << c.id;
        EXPECT_FLOAT_EQ (range.end, c.end) << c.id;
        EXPECT_FLOAT_EQ (range.interval, c.interval) << c.id;
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), c.centre, c.centre * 1.0e-4f) << c.id;
        EXPECT_NEAR (range.convertTo0to1 (c.centre), 0.5f, 1.0e-5f) << c.id;
    }
    // A centre-based skew is log 0.5 / log ((centre - start) / (end - start)). For time, (300 - 1)
    // / 1999 ≈ 0.1496 gives 0.3648. For tone, (3162.3 - 500) / 19500 ≈ 0.1365 gives 0.3481.
    EXPECT_NEAR (parameter ("time").getNormalisableRange().skew, 0.36482f, 1.0e-5f);
    EXPECT_NEAR (parameter ("tone").getNormalisableRange().skew, 0.34810f, 1.0e-5f);
}

TEST_F (DelayParameters, ValuesSnapToTheirStepAndStayInRange)
{
    const auto& time = parameter ("time").getNormalisableRange();
    // 350.004 falls onto the 0.01 step at 350, and 0.5 is clamped up to the 1 ms minimum.
    EXPECT_FLOAT_EQ (time.snapToLegalValue (350.004f), 350.0f);
    EXPECT_FLOAT_EQ (time.snapToLegalValue (0.5f), 1.0f);

    const auto& feedback = parameter ("feedback").getNormalisableRange();
    // Values past the end clamp to it, 95 for feedback, while mix keeps 100. 33.34 snaps to the
    // nearer 0.1 step.
    EXPECT_FLOAT_EQ (feedback.snapToLegalValue (100.0f), 95.0f);
    EXPECT_FLOAT_EQ (parameter ("mix").getNormalisableRange().snapToLegalValue (100.0f), 100.0f);
    EXPECT_NEAR (parameter ("mix").getNormalisableRange().snapToLegalValue (33.34f), 33.3f, 1.0e-4f);
}

TEST_F (DelayParameters, HostOrderNamesAndDefaults)
{
    struct DefaultCase
    {
        const char* id;
        const char* name;
        const char* text;
    };
    // Listed in host order, with bypass last. Sync's default text is a lowercase "off", while the
    // booleans show "Off".
    const DefaultCase expected[] = {
        { "time", "Time", "350 ms" },   { "sync", "Sync", "off" },        { "feedback", "Feedback", "35 %" },
        { "tone", "Tone", "8.0 kHz" },  { "pingpong", "Ping-Pong", "Off" }, { "mix", "Mix", "25 %" },
        { "bypass", "Bypass", "Off" },
    };
    const auto& hostParameters = processor.getParameters();
    // An ASSERT here stops the indexed loop below from reading past the expected table.
    ASSERT_EQ (hostParameters.size(), (int) std::size (expected));
    for (int i = 0; i < hostParameters.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (hostParameters[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), expected[i].id);
        EXPECT_EQ (p->getName (64), expected[i].name);
        EXPECT_EQ (p->getText (p->getDefaultValue(), 64), expected[i].text) << expected[i].id;
        // Every parameter, bypass included, carries version hint 1.
        EXPECT_EQ (p->getVersionHint(), 1);
    }
}

TEST_F (DelayParameters, SyncOffersThirteenNoteValues)
{
    auto* sync = dynamic_cast<juce::AudioParameterChoice*> (&parameter ("sync"));
    ASSERT_NE (sync, nullptr);
    // "off" plus twelve note values: straight ones, dotted (.) ones and triplets (T).
    const juce::StringArray expected { "off",  "1/1",   "1/2",  "1/4",  "1/8",  "1/16", "1/32",
                                       "1/4.", "1/8.", "1/16.", "1/4T", "1/8T", "1/16T" };
    EXPECT_EQ (sync->choices, expected);
    // Called through the base class pointer, as a host would call it. Thirteen choices give
    // thirteen steps.
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (sync)->getNumSteps(), 13);
}

TEST_F (DelayParameters, HzOffLabelCoversTheBottomOfTheRange)
{
    // A frequency parameter from 20 Hz to 20 kHz with default 20 and "off" as the label for the
    // bottom of its range.
    auto made = ParameterFactory::makeHz ("cut", 1, "Cut", 20.0f, 20000.0f, 20.0f, "off");
    juce::RangedAudioParameter& withLabel = *made;
    EXPECT_EQ (withLabel.getText (withLabel.convertTo0to1 (20.0f), 16), "off");
    // A value just above the minimum still shows the label, while 20.2 shows its number. Typed
    // "Off", capitalised, reads back as the minimum.
    EXPECT_EQ (withLabel.getText (withLabel.convertTo0to1 (20.05f), 16), "off");
    EXPECT_EQ (withLabel.getText (withLabel.convertTo0to1 (20.2f), 16), "20 Hz");
    EXPECT_FLOAT_EQ (withLabel.convertFrom0to1 (withLabel.getValueForText ("Off")), 20.0f);
}

TEST_F (DelayParameters, TypedTextsReadAsTheirValues)
{
    // Units may be left out and surrounding spaces are trimmed. Numbers beyond a range clamp to
    // it: 25 kHz reads as 20000 and a feedback of 99 as 95. Choices and switches are read by their
    // texts in either case, and text holding no number reads as 0 on mix.
    const TextCase cases[] = {
        { "tone", 8000.0f, "8.0 kHz" }, { "tone", 8000.0f, "8 kHz" },    { "tone", 8000.0f, "8000" },
        { "tone", 12500.0f, "12.5kHz" }, { "tone", 650.0f, "650 Hz" },   { "tone", 20000.0f, "25 kHz" },
        { "time", 350.0f, "350 ms" },    { "time", 350.0f, "350" },      { "time", 9.5f, " 9.5 ms " },
        { "mix", 40.0f, "40 %" },        { "mix", 40.0f, "40%" },        { "feedback", 95.0f, "99" },
        { "sync", 3.0f, "1/4" },         { "sync", 12.0f, "1/16T" },     { "pingpong", 1.0f, "On" },
        { "pingpong", 0.0f, "off" },     { "bypass", 1.0f, "On" },       { "mix", 0.0f, "lots" },
    };
    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getValueForText (c.expected)), c.value) << c.id << " '" << c.expected << "'";
    }
}

TEST_F (DelayParameters, EveryShownTextReadsBackAsAValueShowingTheSameText)
{
    // Tries 201 evenly spaced normalised values per parameter, both ends included. Each shown text
    // must read back as a value that shows the same text.
    for (auto* p : processor.getParameters())
        for (int step = 0; step <= 200; ++step)
        {
            const auto text = p->getText ((float) step / 200.0f, 1024);
            EXPECT_EQ (p->getText (p->getValueForText (text), 1024), text) << p->getName (64);
        }
}

/** A parameter the tree lacks, or holds as a float instead of its own type. */
struct BindingFault
{
    // False leaves the parameter out of the tree. True puts a plain 0 to 1 float under its id
    // instead.
    const char* id;
    bool asFloat;
};

/** The delay's parameters with the fault, if any; the plain float and choice types will do. */
juce::AudioProcessorValueTreeState::ParameterLayout delayLayoutWith (BindingFault fault)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Adds each parameter unless it is the faulty one, which is either dropped or swapped for a
    // float.
    const auto add = [&] (const char* id, std::unique_ptr<juce::RangedAudioParameter> parameter)
    {
        if (juce::String (id) != fault.id)
            layout.add (std::move (parameter));
        else if (fault.asFloat)
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id, 0.0f, 1.0f, 0.0f));
    };
    // These four are floats already, so the faults below only drop them and never mistype them.
    for (const auto* p : { &model::time, &model::feedback, &model::tone, &model::mix })
        add (p->id, std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { p->id, 1 }, p->name, p->min, p->max,
                                                                 p->defaultValue));
    // A single choice is enough here. The layout carries no bypass parameter, yet the complete
    // layout is still expected to bind.
    add (model::sync.id, std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { model::sync.id, 1 },
                                                                       model::sync.name, juce::StringArray { "off" }, 0));
    add (model::pingpong.id, std::make_unique<juce::AudioParameterBool> (juce::ParameterID { model::pingpong.id, 1 },
                                                                         model::pingpong.name, false));
    return layout;
}

TEST (ParameterHandles, BindingFailsNamingAMissingOrMistypedParameter)
{
    // Each id missing once, plus the choice and the boolean each held as a float.
    const BindingFault faults[] = {
        { model::time.id, false }, { model::sync.id, false },     { model::feedback.id, false },
        { model::tone.id, false }, { model::pingpong.id, false }, { model::mix.id, false },
        { model::sync.id, true },  { model::pingpong.id, true },
    };
    for (const auto& fault : faults)
    {
        // A graph is the plainest processor a tree can belong to.
        juce::AudioProcessorGraph processor;
        // A fresh processor and tree for each fault, since a tree's parameter layout is fixed when
        // the tree is built.
        juce::AudioProcessorValueTreeState tree (processor, nullptr, "state", delayLayoutWith (fault));
        // The error message must name the id inside double quotes.
        const auto named = "\"" + std::string (fault.id) + "\"";
        try
        {
            kelm::plugins::kelmdelay::ParameterHandles handles (tree);
            // Reached only if the constructor returned without throwing.
            ADD_FAILURE() << "bound without " << named;
        }
        catch (const std::logic_error& error)
        {
            EXPECT_THAT (error.what(), testing::HasSubstr (named));
        }
    }

    juce::AudioProcessorGraph processor;
    juce::AudioProcessorValueTreeState complete (processor, nullptr, "state", delayLayoutWith ({ "", false }));
    // The braces build a temporary, so the handles are constructed and destroyed inside the check.
    EXPECT_NO_THROW (kelm::plugins::kelmdelay::ParameterHandles { complete });
}

TEST (ParameterTexts, CaptionAndTooltipsInBothLanguagesPrintTheModelsRanges)
{
    namespace texts = kelm::plugins::kelmdelay::texts;
    struct Texts
    {
        const model::Parameter& parameter;
        const char* caption;
        const char* german;
        const char* english;
    };
    // Each tooltip prints its parameter's range from the model, so these strings must follow the
    // model's minimum and maximum.
    const Texts cases[] = {
        { model::time, "time", u8"Time: Verzögerungszeit 1-2000 ms (inaktiv bei Sync)",
          "Time: delay 1-2000 ms (not used while synced)" },
        { model::sync, "sync", "Sync: Notenwert zum Host-Tempo (Off = Time-Regler)",
          "Sync: note value at the host's tempo (off = time knob)" },
        { model::feedback, "feedback", u8"Feedback: Rückkopplung 0-95 %", "Feedback: share of each echo fed back 0-95 %" },
        { model::tone, "tone", u8"Tone: Lowpass für die Wiederholungen 500 Hz - 20 kHz",
          "Tone: low-pass for the echoes 500 Hz - 20 kHz" },
        { model::pingpong, "ping-pong", "Ping-Pong: Echos wechseln zwischen links und rechts",
          "Ping-Pong: echoes alternate between left and right" },
        { model::mix, "mix", "Mix: Dry/Wet 0-100 %", "Mix: Dry/Wet 0-100 %" },
    };
    for (const auto& expected : cases)
    {
        SCOPED_TRACE (expected.parameter.id);
        EXPECT_EQ (texts::caption (expected.parameter), expected.caption);
        const auto german = texts::tooltip (expected.parameter);
        EXPECT_EQ (german, juce::CharPointer_UTF8 (expected.german));
        // The English tooltip is found from the German text. A German text it does not know gives
        // an empty string.
        EXPECT_EQ (texts::englishTooltip (german), expected.english);
    }
    EXPECT_EQ (texts::englishTooltip ("Drive: Sättigung"), "");
}
} // namespace
