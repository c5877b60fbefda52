/*
 * Feeds the delay processor's state restore blocks that are malformed or hostile, and checks that
 * it rejects them whole or applies only the readable, finite parts. StreamWriter, randomBytes,
 * xmlWrappedInBinary and nestedChildren build the bad blocks byte by byte, including counts and
 * nesting beyond ValueTreeReader's maxItems and maxDepth. StateBadInput moves time, bypass and
 * editor scale off what a restore would give them, so any applied block shows.
 * PresetRecordBadInput restores sound parameter data with a bad PRESET record and checks the name,
 * the loaded values and the mix separately. One test holds ValueTreeReader to JUCE's own reader
 * for every prefix of a valid stream.
 */
#include "ParameterValues.h"

#include "core/PresetManager.h"
#include "core/ValueTreeReader.h"
#include "plugins/delay/processor/Processor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace
{
using kelm::core::PresetManager;
using kelm::core::ValueTreeReader;
using kelm::plugins::kelmdelay::Processor;
using kelm::test::normalisedValues;
using kelm::test::setValue;
using kelm::test::valueOf;

/** Writes value-tree streams by hand, including ones JUCE's writer never produces. */
struct StreamWriter
{
    // The stream writes straight into block; bytes() flushes first so that block holds exactly
    // what was written.
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream { block, true };

    // writeString stores the UTF-8 text with a terminating null, which is how a value-tree stream
    // holds type and property names.
    StreamWriter& text (const char* s) { stream.writeString (s); return *this; }
    // Counts and lengths in a value-tree stream use this compressed integer form, so a huge value
    // such as 0x7fffffff still takes only a few bytes.
    StreamWriter& count (int n) { stream.writeCompressedInt (n); return *this; }
    // A single raw byte, used for the value tags that sit between a property's length and its
    // data.
    StreamWriter& byte (int b) { stream.writeByte (static_cast<char> (b)); return *this; }
    // Calls write on this same writer the given number of times, so each call's output follows the
    // previous one and can build nested levels; zero times writes nothing.
    StreamWriter& repeat (int times, const std::function<void (StreamWriter&)>& write)
    {
        for (int i = 0; i < times; ++i)
            write (*this);
        return *this;
    }
    // The flush must come before the copy, or block may not yet hold the full written size.
    juce::MemoryBlock bytes() { stream.flush(); return block; }
};

// A fixed seed gives the same bytes on every run, so a failing case can be repeated exactly.
juce::MemoryBlock randomBytes (int size, juce::int64 seed)
{
    juce::Random random (seed);
    juce::MemoryBlock block (static_cast<size_t> (size));
    for (size_t i = 0; i < block.getSize(); ++i)
        block[i] = static_cast<char> (random.nextInt (256));
    return block;
}

// The result is JUCE's XML-in-binary format rather than a value-tree stream, though its root
// carries the expected type name PARAMS.
juce::MemoryBlock xmlWrappedInBinary()
{
    juce::XmlElement xml ("PARAMS");
    xml.createNewChildElement ("PARAM")->setAttribute ("id", "mix");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

// Each level is a PARAMS node with no properties and one child, and a childless, propertyless
// PARAM closes the chain. Depth 2, for example, gives PARAMS > PARAMS > PARAM.
juce::MemoryBlock nestedChildren (int depth)
{
    StreamWriter writer;
    writer.repeat (depth, [] (StreamWriter& w) { w.text ("PARAMS").count (0).count (1); });
    return writer.text ("PARAM").count (0).count (0).bytes();
}

// The block is built only when its case runs, so the 4 MB and 100000-deep blocks exist one at a
// time.
struct BadBlock
{
    const char* description;
    std::function<juce::MemoryBlock()> make;
};

class StateBadInput : public testing::Test
{
protected:
    Processor processor;
    // Declared after processor, so the processor exists when this reference is bound.
    kelm::core::StateManager& state = processor.getStateManager();

    // Values a restore would change: an applied block resets them, and a rejected one leaves them
    // as they are.
    void SetUp() override
    {
        setValue (state.parameters, "time", 1234.0f);
        setValue (state.parameters, "bypass", 1.0f);
        state.editorScale = 1.5f;
    }

    // Compares every normalised parameter value and the editor scale against the state SetUp left.
    void expectUnchanged (const std::map<juce::String, float>& before, const char* description)
    {
        EXPECT_EQ (normalisedValues (processor), before) << description;
        EXPECT_FLOAT_EQ (state.editorScale.load(), 1.5f) << description;
    }
};

// None of these blocks is a PARAMS tree the reader accepts in full, so each must be rejected
// without throwing and without changing anything.
TEST_F (StateBadInput, BlocksThatAreNoStateChangeNothing)
{
    const BadBlock cases[] = {
        { "empty type name", [] { return StreamWriter().byte (0).count (0).count (0).bytes(); } },
        { "another tree type", [] { return StreamWriter().text ("OTHER").count (0).count (0).bytes(); } },
        { "XML wrapped in binary", xmlWrappedInBinary },
        { "random 449 bytes, seed 1", [] { return randomBytes (449, 1); } },
        { "random 449 bytes, seed 2", [] { return randomBytes (449, 2); } },
        { "random 4 MB", [] { return randomBytes (4 << 20, 3); } },
        { "nested deeper than the reader follows",
          [] { return nestedChildren (ValueTreeReader::maxDepth + 1); } },
        { "nested a hundred thousand deep", [] { return nestedChildren (100000); } },
        { "more properties than the reader takes",
          [] {
              StreamWriter writer;
              writer.text ("PARAMS").count (ValueTreeReader::maxItems + 1);
              // The property count matches the properties actually written, so the only thing
              // wrong with this block is that it passes maxItems.
              for (int i = 0; i <= ValueTreeReader::maxItems; ++i)
                  writer.text (("p" + juce::String (i)).toRawUTF8()).count (0);
              return writer.count (0).bytes();
          } },
        { "array longer than the reader takes",
          [] { return StreamWriter().text ("PARAMS").count (1).text ("a").count (2).byte (7).count (0x7fffffff).bytes(); } },
        { "arrays nested deeper than the reader follows",
          [] {
              StreamWriter writer;
              writer.text ("PARAMS").count (1).text ("a");
              // Each repetition opens one more nested level inside the property's array value, so
              // the array nesting ends one level past maxDepth.
              writer.repeat (ValueTreeReader::maxDepth + 1, [] (StreamWriter& w) { w.count (2).byte (7).count (1); });
              return writer.count (0).count (0).bytes();
          } },
    };

    // Taken once: every case is compared with the same state, so a case that did apply would also
    // show up in the cases after it.
    const auto before = normalisedValues (processor);
    for (const auto& c : cases)
    {
        const auto block = c.make();
        EXPECT_NO_THROW (processor.setStateInformation (block.getData(), static_cast<int> (block.getSize())))
            << c.description;
        expectUnchanged (before, c.description);
    }
}

// A null pointer with a positive size, a zero size and a negative size must all be ignored.
TEST_F (StateBadInput, NullOrEmptyInputChangesNothing)
{
    const auto before = normalisedValues (processor);
    const char byte = 'P';
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (&byte, 0);
    processor.setStateInformation (&byte, -5);
    expectUnchanged (before, "null, empty or negative size");
}

// The block ends before any count is used up, so what gets applied is an empty PARAMS tree. Time,
// bypass and scale therefore take the values a missing entry gets: 350, 0 and 1.
TEST_F (StateBadInput, CountsBeyondTheBytesEndWithTheBytes)
{
    // JUCE's own reader loops over every one of these counts; the tree up to the end applies.
    const BadBlock cases[] = {
        { "property count", [] { return StreamWriter().text ("PARAMS").count (0x7fffffff).bytes(); } },
        { "child count", [] { return StreamWriter().text ("PARAMS").count (0).count (0x7fffffff).bytes(); } },
        { "string length",
          [] { return StreamWriter().text ("PARAMS").count (1).text ("a").count (0x7fffffff).byte (5).text ("x").bytes(); } },
        { "binary length",
          [] { return StreamWriter().text ("PARAMS").count (1).text ("a").count (0x7fffffff).byte (8).bytes(); } },
    };

    for (const auto& c : cases)
    {
        const auto block = c.make();
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        EXPECT_FLOAT_EQ (valueOf (state.parameters, "time"), 350.0f) << c.description;
        EXPECT_FLOAT_EQ (valueOf (state.parameters, "bypass"), 0.0f) << c.description;
        EXPECT_FLOAT_EQ (state.editorScale.load(), 1.0f) << c.description;
        // Time goes back off its missing value so the next case can show its apply again.
        setValue (state.parameters, "time", 1234.0f);
    }
}

TEST_F (StateBadInput, ValuesThatAreNoFiniteNumberCountAsMissing)
{
    // 1.0e300 is a finite double but lies beyond float range, so it counts as not finite here just
    // like NaN and the infinities.
    const double badValues[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(), 1.0e300 };
    for (const auto bad : badValues)
    {
        juce::ValueTree tree ("PARAMS", { { "stateVersion", 2 }, { "editorScale", bad } });
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", "time" }, { "value", bad } }), nullptr);
        // A sound mix value next to the bad ones shows that the block still applies, and that only
        // the bad entries fall back.
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", "mix" }, { "value", 60.0 } }), nullptr);
        // Tone gets the bad number written as text; the test checks only that the result is
        // finite.
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", "tone" }, { "value", juce::String (bad) } }), nullptr);
        juce::MemoryBlock block;
        juce::MemoryOutputStream stream (block, false);
        tree.writeToStream (stream);
        stream.flush();

        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        EXPECT_FLOAT_EQ (valueOf (state.parameters, "time"), 350.0f) << bad;
        EXPECT_FLOAT_EQ (valueOf (state.parameters, "mix"), 60.0f) << bad;
        EXPECT_TRUE (std::isfinite (valueOf (state.parameters, "tone"))) << bad;
        EXPECT_FLOAT_EQ (state.editorScale.load(), 1.0f) << bad;
    }
}

/** A tree with every kind of value JUCE can stream. */
juce::ValueTree everyKindOfValue()
{
    juce::MemoryBlock binary ("\x01\x00\xff", 3);
    juce::ValueTree tree ("PARAMS", { { "int", 42 },
                                      { "int64", juce::int64 (1) << 40 },
                                      { "yes", true },
                                      { "no", false },
                                      { "double", -2.5 },
                                      { "text", juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e")) },
                                      { "binary", binary },
                                      { "array", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0 } } },
                                      { "void", juce::var() } });
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "time" }, { "value", 500.0 } }), nullptr);
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "mix" }, { "value", 12.5 } }), nullptr);
    // Gives the second child a grandchild, so the stream also has a level nested below PARAM.
    tree.getChild (1).appendChild (juce::ValueTree ("DEEPER"), nullptr);
    return tree;
}

TEST (ValueTreeReaderTest, ReadsWhatJuceReadsForEveryPrefixOfAValidStream)
{
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream stream (block, false);
        everyKindOfValue().writeToStream (stream);
    }

    // The whole stream must read back equal to the tree it was written from.
    const auto whole = ValueTreeReader::read (block.getData(), block.getSize());
    EXPECT_TRUE (whole.isEquivalentTo (everyKindOfValue()));

    // Truncated blocks yield the partial tree JUCE's reader yields, since counts written by
    // JUCE's writer never send its reader past the end.
    for (size_t length = 1; length < block.getSize(); ++length)
    {
        const auto ours = ValueTreeReader::read (block.getData(), length);
        const auto juces = juce::ValueTree::readFromData (block.getData(), length);
        EXPECT_TRUE (ours.isEquivalentTo (juces)) << "length " << length;
    }
}

// The number of bytes the tree takes when written on its own, which is used to work out cut
// points.
size_t streamSize (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    return stream.getDataSize();
}

TEST_F (StateBadInput, TruncatedStateAppliesWithMissingParametersAtTheirDefaults)
{
    // Every parameter is set to normalised 1, so the one parameter the cut keeps reads 1 while the
    // dropped ones read their defaults.
    Processor source;
    auto& sourceTree = source.getStateManager().parameters;
    for (auto* parameter : sourceTree.processor.getParameters())
        parameter->setValueNotifyingHost (1.0f);
    juce::MemoryBlock block;
    source.getStateInformation (block);

    // Keep the root and its first child: the root without children ends in a one-byte child
    // count, the real count of seven takes two bytes.
    const auto full = juce::ValueTree::readFromData (block.getData(), block.getSize());
    auto rootOnly = full.createCopy();
    rootOnly.removeAllChildren (nullptr);
    // This cut ends exactly after the first child's last byte, so the second child and all later
    // ones are missing entirely.
    const auto cut = streamSize (rootOnly) + 1 + streamSize (full.getChild (0));
    const auto keptId = full.getChild (0)["id"].toString();

    processor.setStateInformation (block.getData(), static_cast<int> (cut));
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto expected = ranged->paramID == keptId ? 1.0f : ranged->getDefaultValue();
        EXPECT_FLOAT_EQ (ranged->getValue(), expected) << ranged->paramID;
    }
}
/** The longest preset name a restore keeps, in characters that take four bytes each. */
juce::String longestKeptName()
{
    // The name is maxRecordedNameLength characters long but four times as many bytes. The case
    // that keeps it and the case that drops one more character both measure the limit in
    // characters.
    return juce::String::repeatedString (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb8"),
                                         PresetManager::maxRecordedNameLength);
}

/** Restores blocks whose preset record is the hostile part: the parameters are sound, with the mix
    at 60 %, and the processor had "Guitar - Dub Tape" loaded before. */
class PresetRecordBadInput : public testing::Test
{
protected:
    // Written into every block; reading it back after a restore shows that the parameters applied
    // even when the record was dropped.
    static constexpr float blockMix = 60.0f;

    Processor processor;
    PresetManager& presets = processor.getPresetManager();
    juce::AudioProcessorValueTreeState& tree = processor.getStateManager().parameters;

    // A case that then ends with an empty name shows that the bad record cleared this preset
    // rather than leaving it in place.
    void SetUp() override { ASSERT_TRUE (presets.loadPreset ("Guitar - Dub Tape")); }

    // A fresh source with the mix at 60 and every other value at its default, marked stateVersion
    // 2 and given no editorScale. The record goes in as one more child of the root.
    static juce::MemoryBlock blockWithRecord (const juce::ValueTree& record)
    {
        Processor source;
        setValue (source.getStateManager().parameters, "mix", blockMix);
        auto state = source.getStateManager().parameters.copyState();
        state.setProperty ("stateVersion", 2, nullptr);
        state.appendChild (record, nullptr);

        juce::MemoryBlock block;
        juce::MemoryOutputStream stream (block, false);
        state.writeToStream (stream);
        stream.flush();
        return block;
    }

    void restore (const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    // Whatever the record held, the header finds one value in 0..1 per preset parameter, and no other.
    void expectOneSaneValuePerParameter (const char* description)
    {
        // The loaded values must cover exactly the live preset parameters, one entry each, all
        // normalised; a bad or unknown record entry must not add one.
        const auto loaded = presets.getLoadedValues();
        const auto live = kelm::test::presetValues (processor);
        ASSERT_EQ (loaded.size(), live.size()) << description;
        for (const auto& [id, value] : loaded)
        {
            EXPECT_EQ (live.count (id), 1u) << description << ": " << id;
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << description << ": " << id << " = " << value;
        }
    }
};

TEST_F (PresetRecordBadInput, ANameEndingInABrokenUtf8SequenceIsDropped)
{
    juce::ValueTree record ("PRESET");
    record.setProperty ("name", "Lead~", nullptr);
    auto block = blockWithRecord (record);

    // A lead byte of a four-byte sequence right before the name's terminating null.
    auto* bytes = static_cast<char*> (block.getData());
    const auto* end = bytes + block.getSize();
    // std::search finds the name's bytes in the stream, and the +4 steps onto the tilde.
    auto* tilde = std::search (bytes, bytes + block.getSize(), "Lead~", "Lead~" + 5) + 4;
    // If the name were not found, search would return end and tilde would lie past it, so the test
    // stops here instead.
    ASSERT_LT (tilde, end);
    *tilde = static_cast<char> (0xf0);
    restore (block);

    // The name now ends in an unfinished multi-byte sequence, so it is dropped entirely rather
    // than cut short.
    EXPECT_EQ (presets.getCurrentPresetName(), "");
}

TEST_F (PresetRecordBadInput, OnlyOneLineTextOfASaneLengthIsTakenAsTheName)
{
    const auto longest = longestKeptName();
    struct NameCase
    {
        const char* description;
        juce::var name;
        juce::String expected;
    };
    // Control characters, overlong text and values that are not strings give an empty name, while
    // slashes, backslashes and dots pass through unchanged.
    const NameCase cases[] = {
        { "the longest name kept, in four-byte characters", longest, longest },
        { "one character too long", longest + "x", "" },
        { "4 MB long", juce::String::repeatedString ("a", 4 << 20), "" },
        { "line break", "Lead\nVerb", "" },
        { "tab", "Lead\tVerb", "" },
        { "terminal escape", "\x1b[2JLead", "" },
        { "delete character", "Lead\x7f", "" },
        { "C1 control character", juce::String ("Lead") + juce::String::charToString (0x85), "" },
        { "path separators, which names may hold", "../../x", "../../x" },
        { "backslashes", "..\\..\\x", "..\\..\\x" },
        { "a factory name with a slash", "Drums - Perc Pingpong 1/8", "Drums - Perc Pingpong 1/8" },
        { "a number", 5, "" },
        { "binary", juce::MemoryBlock ("Lead", 4), "" },
        { "an array", juce::Array<juce::var> { "Lead" }, "" },
        { "missing", juce::var(), "" },
    };

    for (const auto& c : cases)
    {
        // Reloaded for each case, so each one starts from the same current preset and the same
        // loaded values.
        ASSERT_TRUE (presets.loadPreset ("Guitar - Dub Tape"));
        juce::ValueTree record ("PRESET");
        // A void name is left out, so the record then has no name property at all.
        if (! c.name.isVoid())
            record.setProperty ("name", c.name, nullptr);
        restore (blockWithRecord (record));

        EXPECT_EQ (presets.getCurrentPresetName(), c.expected) << c.description;
        EXPECT_FLOAT_EQ (valueOf (tree, "mix"), blockMix) << c.description;
        expectOneSaneValuePerParameter (c.description);
    }
}

TEST_F (PresetRecordBadInput, AValueThatIsNoFiniteNumberCountsAsTheLiveOne)
{
    struct ValueCase
    {
        const char* description;
        juce::var value;
        std::optional<float> expectedMix; // in percent; none: the restored live value
    };
    // Finite numbers are clamped into the range, so 250 becomes 100, -5 becomes 0 and 1e30 becomes
    // 100. Anything missing, not finite, beyond float, text, a switch, an array or binary falls
    // back to the restored mix of 60.
    const ValueCase cases[] = {
        { "in range", 30.0, 30.0f },
        { "an integer", 30, 30.0f },
        { "above the range", 250.0, 100.0f },
        { "below the range", -5.0, 0.0f },
        { "huge but finite as a float", 1.0e30, 100.0f },
        { "missing", juce::var(), std::nullopt },
        { "NaN", std::numeric_limits<double>::quiet_NaN(), std::nullopt },
        { "infinity", std::numeric_limits<double>::infinity(), std::nullopt },
        { "minus infinity", -std::numeric_limits<double>::infinity(), std::nullopt },
        { "beyond float", 1.0e300, std::nullopt },
        { "text", "30", std::nullopt },
        { "a switch", true, std::nullopt },
        { "an array", juce::Array<juce::var> { 30.0 }, std::nullopt },
        { "binary", juce::MemoryBlock ("30", 2), std::nullopt },
    };

    auto& mix = kelm::test::parameterOf (tree, "mix");
    for (const auto& c : cases)
    {
        ASSERT_TRUE (presets.loadPreset ("Guitar - Dub Tape"));
        juce::ValueTree mixValue ("PARAM", { { "id", "mix" } });
        if (! c.value.isVoid())
            mixValue.setProperty ("value", c.value, nullptr);
        juce::ValueTree record ("PRESET", { { "name", "Recorded" } });
        record.appendChild (mixValue, nullptr);
        // An id that no parameter of this processor has; expectOneSaneValuePerParameter checks
        // that it adds no entry.
        record.appendChild (juce::ValueTree ("PARAM", { { "id", "warp" }, { "value", 1.0 } }), nullptr);
        restore (blockWithRecord (record));

        const auto loaded = presets.getLoadedValues();
        // The loaded values are normalised, so the expected percentage goes through the mix
        // parameter's own range first.
        const auto expected = mix.convertTo0to1 (c.expectedMix.value_or (blockMix));
        EXPECT_FLOAT_EQ (loaded.at ("mix"), expected) << c.description;
        // The record names no other parameter, so each shows as it was restored.
        EXPECT_FLOAT_EQ (loaded.at ("time"), kelm::test::parameterOf (tree, "time").getValue()) << c.description;
        // A bad value doesn't cost the record its name.
        EXPECT_EQ (presets.getCurrentPresetName(), "Recorded") << c.description;
        expectOneSaneValuePerParameter (c.description);
    }
}

TEST_F (PresetRecordBadInput, TheReadersLimitsHoldTheLargestRecordAndRejectBeyondThem)
{
    // The largest record the plug-in writes: the longest name it keeps and a value for every
    // parameter.
    juce::ValueTree largest ("PRESET", { { "name", longestKeptName() } });
    // One PARAM per parameter, each at 0.0, together with the longest name kept: the most the
    // reader must accept.
    for (const auto& [id, value] : normalisedValues (processor))
        largest.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", 0.0 } }), nullptr);
    restore (blockWithRecord (largest));
    EXPECT_EQ (presets.getCurrentPresetName(), largest["name"].toString());
    EXPECT_FLOAT_EQ (valueOf (tree, "mix"), blockMix);

    auto tooMany = juce::ValueTree ("PRESET", { { "name", "Too many" } });
    // maxItems empty PARAM children under the record, which this case counts as more than the
    // reader takes.
    for (int i = 0; i < ValueTreeReader::maxItems; ++i)
        tooMany.appendChild (juce::ValueTree ("PARAM"), nullptr);
    auto tooDeep = juce::ValueTree ("PRESET", { { "name", "Too deep" } });
    auto inner = tooDeep;
    // The record sits one level below the root and the chain adds maxDepth more levels, so the
    // deepest PARAM is maxDepth plus one levels down.
    for (int depth = 1; depth <= ValueTreeReader::maxDepth; ++depth)
    {
        inner.appendChild (juce::ValueTree ("PARAM"), nullptr);
        inner = inner.getChild (0);
    }

    for (const auto& [description, record] : { std::pair { "more children than the reader takes", tooMany },
                                                std::pair { "nested deeper than the reader follows", tooDeep } })
    {
        ASSERT_TRUE (presets.loadPreset ("Guitar - Dub Tape"));
        const auto before = normalisedValues (processor);
        const auto loadedBefore = presets.getLoadedValues();

        // The reader rejects the whole block, so the parameters, the preset name and the loaded
        // values all stay as the preset load left them.
        restore (blockWithRecord (record));
        EXPECT_EQ (normalisedValues (processor), before) << description;
        EXPECT_EQ (presets.getCurrentPresetName(), "Guitar - Dub Tape") << description;
        EXPECT_EQ (presets.getLoadedValues(), loadedBefore) << description;
    }
}
} // namespace
