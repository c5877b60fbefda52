/*
 * Checks the processor's saved state block: a binary PARAMS value tree carrying stateVersion,
 * editorScale, one PARAM child per parameter and a PRESET record. The tests restore it into fresh
 * and used instances, follow the preset record and its loaded values through a save and a reopen,
 * and confirm that A/B snapshots stay in memory and out of the block. stateOf, blockOf, treeOf and
 * restore convert between a processor, a block and a tree. MigratingProcessor drives
 * StateManager's migrateState hook through a single-parameter processor so the version handling
 * can be checked on its own.
 */
#include "ParameterValues.h"

#include "core/StateManager.h"
#include "plugins/delay/processor/Processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace
{
using kelm::plugins::kelmdelay::Processor;
using kelm::test::setValue;
using kelm::test::valueOf;

// value is in the parameter's own units, such as milliseconds or percent, not normalised.
struct UnitValue
{
    const char* id;
    float value;
};

// A value away from its default for every parameter, bypass included.
const UnitValue changedValues[] = {
    { "time", 742.5f }, { "sync", 8.0f },     { "feedback", 61.2f }, { "tone", 2345.6f },
    { "pingpong", 1.0f }, { "mix", 57.3f }, { "bypass", 1.0f },
};

juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Lets a tree built by hand be restored exactly as a block from a host would be.
juce::MemoryBlock blockOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream (block, false);
    tree.writeToStream (stream);
    return block;
}

juce::ValueTree treeOf (const juce::MemoryBlock& block)
{
    return juce::ValueTree::readFromData (block.getData(), block.getSize());
}

void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// Counts only direct children; grandchildren are not visited.
int childrenOfType (const juce::ValueTree& tree, const juce::Identifier& type)
{
    return static_cast<int> (
        std::count_if (tree.begin(), tree.end(), [&] (const auto& child) { return child.hasType (type); }));
}

TEST (StateBlock, RestoresEveryParameterAndTheScaleInAFreshInstance)
{
    Processor original;
    auto& originalState = original.getStateManager();
    for (const auto& change : changedValues)
        setValue (originalState.parameters, change.id, change.value);
    originalState.editorScale = 1.5f;

    Processor restored;
    auto& restoredState = restored.getStateManager();
    // Gives the restored instance an undo history before the restore, so the check after it can
    // show that the restore clears that history.
    restoredState.undoManager.beginNewTransaction();
    setValue (restoredState.parameters, "mix", 90.0f);
    restoredState.parameters.copyState(); // records the change in the undo history
    ASSERT_TRUE (restoredState.undoManager.canUndo());

    restore (restored, stateOf (original));

    for (const auto& change : changedValues)
        EXPECT_FLOAT_EQ (valueOf (restoredState.parameters, change.id), change.value) << change.id;
    EXPECT_FLOAT_EQ (restoredState.editorScale.load(), 1.5f);
    // After a restore, undo cannot step back into the settings that were there before it.
    EXPECT_FALSE (restoredState.undoManager.canUndo());
}

TEST (StateBlock, EveryParameterReadsBackExactlyWhatWasStoredWhateverAHostSetBefore)
{
    // As a validator does: save, set every parameter to a random normalised value (a switch
    // then holds an in-between value such as 0.43), restore, read back.
    for (const auto changed : { false, true })
    {
        Processor processor;
        auto& state = processor.getStateManager();
        if (changed)
            for (const auto& change : changedValues)
                setValue (state.parameters, change.id, change.value);
        const auto saved = stateOf (processor);
        // The expected values are taken before the random writes, and EXPECT_EQ compares floats
        // exactly, so the restore must bring back the very same normalised values, switches
        // included.
        const auto expected = kelm::test::normalisedValues (processor);

        // Different seeds for the two passes, so the default and the changed state meet different
        // random values.
        juce::Random random (changed ? 7 : 8);
        for (int round = 0; round < 20; ++round)
        {
            for (auto* parameter : processor.getParameters())
                parameter->setValueNotifyingHost (random.nextFloat());

            restore (processor, saved);
            EXPECT_EQ (kelm::test::normalisedValues (processor), expected) << "round " << round;
        }
    }
}

TEST (StateBlock, IsABinaryValueTreeWithVersionAndScale)
{
    Processor processor;
    processor.getStateManager().editorScale = 1.25f;

    // The block starts with 4096 zero bytes; the equality check below fails if any of them
    // survive.
    juce::MemoryBlock block (4096, true); // getState replaces, never appends
    processor.getStateInformation (block);
    const auto tree = juce::ValueTree::readFromData (block.getData(), block.getSize());

    ASSERT_TRUE (tree.hasType ("PARAMS"));
    // The block is byte for byte JUCE's own stream of the tree, with nothing before or after it.
    EXPECT_EQ (blockOf (tree), block);
    EXPECT_TRUE (tree.getProperty ("stateVersion").isInt());
    EXPECT_EQ (static_cast<int> (tree.getProperty ("stateVersion")), 2);
    EXPECT_TRUE (tree.getProperty ("editorScale").isDouble());
    EXPECT_DOUBLE_EQ (static_cast<double> (tree.getProperty ("editorScale")), 1.25);
    // One child per parameter, and the current preset's record.
    EXPECT_EQ (tree.getNumChildren(), 8);
    EXPECT_EQ (childrenOfType (tree, "PARAM"), 7);
    EXPECT_EQ (childrenOfType (tree, "PRESET"), 1);
    for (const auto& child : tree)
        EXPECT_TRUE (! child.hasType ("PARAM") || (child.hasProperty ("id") && child.hasProperty ("value")));

    // The version and scale go on the copy only.
    EXPECT_FALSE (processor.getStateManager().parameters.state.hasProperty ("stateVersion"));
}

TEST (StateBlock, CarriesTheCurrentPresetWithTheValuesItWasLoadedWith)
{
    Processor processor;
    ASSERT_TRUE (processor.getPresetManager().loadPreset ("Drums - Perc Pingpong 1/8"));
    // Changed after the load, so the record's mix (22) and the live PARAM mix (40) differ.
    setValue (processor.getStateManager().parameters, "mix", 40.0f);

    const auto tree = treeOf (stateOf (processor));
    const auto record = tree.getChildWithName ("PRESET");
    ASSERT_TRUE (record.isValid());
    EXPECT_TRUE (record["name"].isString());
    EXPECT_EQ (record["name"].toString(), "Drums - Perc Pingpong 1/8");

    // In the parameters' own units, as the preset has them: the mix as loaded, not as it is now.
    const UnitValue loaded[] = {
        { "time", 250.0f }, { "sync", 4.0f },     { "feedback", 35.0f }, { "tone", 6000.0f },
        { "pingpong", 1.0f }, { "mix", 22.0f },
    };
    EXPECT_EQ (record.getNumChildren(), 6);
    EXPECT_FALSE (record.getChildWithProperty ("id", "bypass").isValid()) << "presets never cover bypass";
    for (const auto& value : loaded)
    {
        const auto child = record.getChildWithProperty ("id", value.id);
        EXPECT_TRUE (child.hasType ("PARAM")) << value.id;
        EXPECT_TRUE (child["value"].isDouble()) << value.id;
        EXPECT_NEAR (static_cast<double> (child["value"]), value.value, 0.001) << value.id;
    }
    // The live PARAM child carries the current mix, and the record keeps the loaded one.
    EXPECT_FLOAT_EQ (static_cast<float> (tree.getChildWithProperty ("id", "mix")["value"]), 40.0f);
}

TEST (StateBlock, AReopenedProjectHasThePresetAndTheValuesItWasLoadedWith)
{
    struct Case
    {
        const char* description;
        std::function<void (Processor&)> prepare;
        juce::String name;
    };
    const auto edit = [] (Processor& processor)
    { setValue (processor.getStateManager().parameters, "feedback", 70.0f); };
    const auto loadPerc = [] (Processor& processor)
    { ASSERT_TRUE (processor.getPresetManager().loadPreset ("Drums - Perc Pingpong 1/8")); };
    const Case cases[] = {
        { "no preset", [] (Processor&) {}, "" },
        { "no preset, edited", edit, "" },
        { "factory preset", loadPerc, "Drums - Perc Pingpong 1/8" },
        { "factory preset, edited", [&] (Processor& p) { loadPerc (p); edit (p); }, "Drums - Perc Pingpong 1/8" },
        { "factory preset, edited and bypassed",
          [&] (Processor& p) { loadPerc (p); edit (p); setValue (p.getStateManager().parameters, "bypass", 1.0f); },
          "Drums - Perc Pingpong 1/8" },
    };

    for (const auto& c : cases)
    {
        Processor original;
        c.prepare (original);

        Processor reopened;
        // A different preset is loaded first, so a restore that left it in place, or kept its
        // loaded values, would show.
        ASSERT_TRUE (reopened.getPresetManager().loadPreset ("Guitar - Dub Tape"));
        restore (reopened, stateOf (original));

        const auto& presets = reopened.getPresetManager();
        EXPECT_EQ (presets.getCurrentPresetName(), c.name) << c.description;
        EXPECT_EQ (kelm::test::normalisedValues (reopened), kelm::test::normalisedValues (original))
            << c.description;
        const auto expected = original.getPresetManager().getLoadedValues();
        const auto loaded = presets.getLoadedValues();
        ASSERT_EQ (loaded.size(), expected.size()) << c.description;
        for (const auto& [id, value] : expected)
            EXPECT_NEAR (loaded.at (id), value, 1.0e-6f) << c.description << ": " << id;
    }
}

TEST (StateBlock, ABlockWithoutAPresetRecordLeavesTheCurrentPresetAlone)
{
    // What every block written before the record existed holds.
    Processor source;
    setValue (source.getStateManager().parameters, "mix", 60.0f);
    // A tree with no PRESET child; the restore must apply the parameters and leave the current
    // preset and its loaded values alone.
    auto tree = source.getStateManager().parameters.copyState();
    tree.setProperty ("stateVersion", 2, nullptr);
    tree.setProperty ("editorScale", 1.0, nullptr);

    Processor processor;
    auto& presets = processor.getPresetManager();
    ASSERT_TRUE (presets.loadPreset ("Guitar - Dub Tape"));
    const auto loadedBefore = presets.getLoadedValues();

    restore (processor, blockOf (tree));
    EXPECT_FLOAT_EQ (valueOf (processor.getStateManager().parameters, "mix"), 60.0f);
    EXPECT_EQ (presets.getCurrentPresetName(), "Guitar - Dub Tape");
    EXPECT_EQ (presets.getLoadedValues(), loadedBefore);
}

TEST (StateBlock, TheRecordNeverReachesTheLiveTree)
{
    Processor source;
    ASSERT_TRUE (source.getPresetManager().loadPreset ("Guitar - Dub Tape"));
    auto tree = treeOf (stateOf (source));
    // The parameter tree takes any child with an "id" for that parameter, whatever its type; and
    // a second record, left in the live tree, would be saved again ahead of the next save's own.
    tree.getChildWithName ("PRESET").setProperty ("id", "mix", nullptr).setProperty ("value", 90.0, nullptr);
    tree.appendChild (juce::ValueTree ("PRESET", { { "name", "Second" } }), nullptr);

    Processor processor;
    restore (processor, blockOf (tree));
    auto& live = processor.getStateManager().parameters;
    EXPECT_EQ (childrenOfType (live.state, "PRESET"), 0);
    EXPECT_FLOAT_EQ (valueOf (live, "mix"), 35.0f);
    EXPECT_EQ (processor.getPresetManager().getCurrentPresetName(), "Guitar - Dub Tape") << "the first record counts";

    // The next save writes exactly one record, built from the current preset; neither the first
    // nor the second restored record is carried over.
    const auto next = treeOf (stateOf (processor));
    EXPECT_EQ (childrenOfType (next, "PRESET"), 1);
    EXPECT_EQ (next.getChildWithName ("PRESET")["name"].toString(), "Guitar - Dub Tape");
}

TEST (StateBlock, WithoutAScaleRestoresScaleOne)
{
    Processor source;
    // A copy of the parameter tree never has editorScale, so the restore falls back to 1.
    auto tree = source.getStateManager().parameters.copyState();

    Processor processor;
    processor.getStateManager().editorScale = 1.75f;
    restore (processor, blockOf (tree));
    EXPECT_FLOAT_EQ (processor.getStateManager().editorScale.load(), 1.0f);
}

TEST (StateBlock, LiveTreeKeepsRestoredRootPropertiesUntilTheNextSave)
{
    Processor source;
    source.getStateManager().editorScale = 0.75f;

    Processor processor;
    auto& state = processor.getStateManager();
    restore (processor, stateOf (source));
    // The restored root property stays in the live tree; the save below writes the current scale
    // over it in the copy.
    EXPECT_DOUBLE_EQ (static_cast<double> (state.parameters.state.getProperty ("editorScale")), 0.75);

    state.editorScale = 2.0f;
    const auto saved = stateOf (processor);
    const auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    EXPECT_DOUBLE_EQ (static_cast<double> (tree.getProperty ("editorScale")), 2.0);
}

TEST (StateBlock, SnapshotsStayOutOfTheBlock)
{
    Processor processor;
    auto& state = processor.getStateManager();
    setValue (state.parameters, "feedback", 80.0f);
    // Out-of-range slots: the checks below show that -3 stores into slot 0 and 9 into slot 1.
    state.storeSnapshot (-3);
    setValue (state.parameters, "feedback", 10.0f);
    state.storeSnapshot (9);
    state.activeSnapshot = 1;

    EXPECT_FLOAT_EQ (static_cast<float> (state.snapshots[0].getChildWithProperty ("id", "feedback")["value"]), 80.0f);
    EXPECT_FLOAT_EQ (static_cast<float> (state.snapshots[1].getChildWithProperty ("id", "feedback")["value"]), 10.0f);

    Processor reopened;
    restore (reopened, stateOf (processor));
    const auto& reopenedState = reopened.getStateManager();
    // The block holds no snapshots, so a reopened instance has both slots empty and slot 0 active.
    EXPECT_FALSE (reopenedState.snapshots[0].isValid());
    EXPECT_FALSE (reopenedState.snapshots[1].isValid());
    EXPECT_EQ (reopenedState.activeSnapshot, 0);
    EXPECT_FLOAT_EQ (valueOf (reopened.getStateManager().parameters, "feedback"), 10.0f);

    // A restore into the instance that holds them leaves its own snapshots alone.
    setValue (reopened.getStateManager().parameters, "feedback", 33.0f);
    // Only the parameters come from the block; the instance keeps its stored slots and its active
    // slot 1.
    restore (processor, stateOf (reopened));
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "feedback"), 33.0f);
    EXPECT_FLOAT_EQ (static_cast<float> (state.snapshots[0].getChildWithProperty ("id", "feedback")["value"]), 80.0f);
    EXPECT_FLOAT_EQ (static_cast<float> (state.snapshots[1].getChildWithProperty ("id", "feedback")["value"]), 10.0f);
    EXPECT_EQ (state.activeSnapshot, 1);
}

TEST (StateBlock, SelectingASnapshotKeepsTheCurrentSettingsAndRestoresACopyOfTheOther)
{
    Processor processor;
    auto& state = processor.getStateManager();
    // Reads a parameter's value in units from a stored slot's copy of the tree.
    const auto stored = [&state] (int slot, const char* id)
    { return static_cast<float> (state.snapshots[static_cast<size_t> (slot)].getChildWithProperty ("id", id)["value"]); };
    ASSERT_EQ (state.activeSnapshot, 0);

    setValue (state.parameters, "time", 200.0f);
    state.selectSnapshot (1);
    EXPECT_EQ (state.activeSnapshot, 1);
    EXPECT_NEAR (valueOf (state.parameters, "time"), 200.0f, 0.01f) << "B starts from A's settings";
    // Slot B stays empty until it is left, because only leaving a slot stores it.
    EXPECT_FALSE (state.snapshots[1].isValid());

    setValue (state.parameters, "time", 700.0f);
    state.selectSnapshot (0);
    EXPECT_EQ (state.activeSnapshot, 0);
    EXPECT_NEAR (valueOf (state.parameters, "time"), 200.0f, 0.01f);
    EXPECT_NEAR (stored (1, "time"), 700.0f, 0.01f);

    setValue (state.parameters, "mix", 80.0f);
    state.selectSnapshot (0);
    EXPECT_NEAR (valueOf (state.parameters, "mix"), 80.0f, 0.01f) << "selecting the active slot changes nothing";
    // Slot 0 still holds the 25 stored when it was left, not the 80 set since then.
    EXPECT_NEAR (stored (0, "mix"), 25.0f, 0.01f) << "nor stores anything";

    state.selectSnapshot (1);
    EXPECT_NEAR (valueOf (state.parameters, "time"), 700.0f, 0.01f);
    EXPECT_NEAR (valueOf (state.parameters, "mix"), 25.0f, 0.01f);

    setValue (state.parameters, "time", 900.0f);
    // Leaving a slot stores the current settings into it, which is why slot 1 reads 900 after the
    // switch below.
    EXPECT_NEAR (stored (1, "time"), 700.0f, 0.01f) << "an edit never writes into the stored slot";

    state.selectSnapshot (0);
    EXPECT_NEAR (valueOf (state.parameters, "time"), 200.0f, 0.01f);
    EXPECT_NEAR (valueOf (state.parameters, "mix"), 80.0f, 0.01f);
    EXPECT_NEAR (stored (1, "time"), 900.0f, 0.01f);
}

TEST (StateBlock, SwitchingSnapshotsLeavesBypassAsTheUserSetIt)
{
    Processor processor;
    auto& state = processor.getStateManager();
    setValue (state.parameters, "mix", 40.0f);
    state.selectSnapshot (1);
    setValue (state.parameters, "mix", 70.0f);

    // Switched on in B, it stays on while A is compared, and off stays off on the way back.
    setValue (state.parameters, "bypass", 1.0f);
    state.selectSnapshot (0);
    EXPECT_NEAR (valueOf (state.parameters, "mix"), 40.0f, 0.01f);
    // Bypass is not taken from the snapshot, so it keeps the value the user set before the switch.
    EXPECT_EQ (valueOf (state.parameters, "bypass"), 1.0f);

    setValue (state.parameters, "bypass", 0.0f);
    state.selectSnapshot (1);
    EXPECT_NEAR (valueOf (state.parameters, "mix"), 70.0f, 0.01f);
    EXPECT_EQ (valueOf (state.parameters, "bypass"), 0.0f);
}

/** A bare processor that owns a StateManager whose migration hook records its calls and renames
    the "level" parameter of version 1 to "gain". */
class MigratingProcessor : public juce::AudioProcessor
{
public:
    // A StateManager whose migrateState override records the version it was called with and
    // renames the id of version-1 level entries.
    class Migrator : public kelm::core::StateManager
    {
    public:
        using StateManager::StateManager;

        void migrateState (juce::ValueTree& state, int fromVersion) override
        {
            migratedFrom = fromVersion;
            // A copy of a ValueTree shares its data, so setProperty on child changes the tree
            // being migrated.
            for (auto child : state)
                if (child["id"] == juce::var ("level"))
                    child.setProperty ("id", "gain", nullptr);
        }

        // Stays empty when migrateState is never called, which is what the version-2 and version-5
        // cases expect.
        std::optional<int> migratedFrom;
    };

    // StateManager is built with version 2, which makes the stored version 2 current for these
    // cases.
    MigratingProcessor() : state (2, *this, makeLayout()) {}

    const juce::String getName() const override { return "Migrating"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    // The block is exactly what StateManager writes and reads, with nothing added by the
    // processor.
    void getStateInformation (juce::MemoryBlock& destination) override { state.getState (destination); }
    void setStateInformation (const void* data, int size) override { state.setState (data, size); }

    // Public so the test can read migratedFrom and set parameters directly.
    Migrator state;

private:
    // One gain parameter from 0 to 10 with a default of 1; the version-1 block names it level.
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain", 0.0f,
                                                                 10.0f, 1.0f));
        return layout;
    }
};

TEST (StateBlock, OlderVersionsAreMigratedBeforeTheyApply)
{
    struct VersionCase
    {
        std::optional<int> storedVersion;
        std::optional<int> expectedMigration;
        float expectedGain;
    };
    // A missing version counts as version 1 and is migrated; versions 2 and above skip migration,
    // so level matches no parameter and gain takes its default.
    const VersionCase cases[] = {
        { std::nullopt, 1, 7.0f }, // no version: the oldest format
        { 1, 1, 7.0f },
        { 2, std::nullopt, 1.0f }, // current: "level" is unknown and "gain" returns to its default
        { 5, std::nullopt, 1.0f }, // newer blocks apply as they are
    };

    for (const auto& c : cases)
    {
        juce::ValueTree tree ("PARAMS");
        if (c.storedVersion)
            tree.setProperty ("stateVersion", *c.storedVersion, nullptr);
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", "level" }, { "value", 7.0 } }), nullptr);

        MigratingProcessor processor;
        // Set to 4 first, so both outcomes stand out: the migrated 7 and the default 1.
        kelm::test::setValue (processor.state.parameters, "gain", 4.0f);
        restore (processor, blockOf (tree));

        EXPECT_EQ (processor.state.migratedFrom, c.expectedMigration) << c.storedVersion.value_or (-1);
        EXPECT_FLOAT_EQ (valueOf (processor.state.parameters, "gain"), c.expectedGain)
            << c.storedVersion.value_or (-1);
    }
}
} // namespace
