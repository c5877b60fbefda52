/*
 * Tests how the delay Processor's StateManager saves and restores its state block. Every parameter
 * and the editor scale come back in a fresh instance, and the block is exactly a binary ValueTree
 * of type PARAMS carrying a version and scale. Undo history is cleared, snapshots are left out,
 * and older versions go through migrateState before they apply. The helpers save with
 * getStateInformation and restore with setStateInformation, as a host does. The migration cases
 * use MigratingProcessor, a minimal AudioProcessor whose StateManager subclass records the version
 * it migrates from.
 */
#include "ParameterValues.h"

#include "core/StateManager.h"
#include "plugins/delay/Processor.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using kelm::plugins::kelmdelay::Processor;
using testing_support::setValue;
using testing_support::valueOf;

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

// Writes the tree in JUCE's binary ValueTree format, the format the block itself is expected to
// have, so a test can hand-build blocks with or without a version or scale.
juce::MemoryBlock blockOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream (block, false);
    tree.writeToStream (stream);
    return block;
}

void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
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
    // Starts an undo transaction and records a change, so the restore below has history to clear.
    restoredState.undoManager.beginNewTransaction();
    setValue (restoredState.parameters, "mix", 90.0f);
    restoredState.parameters.copyState(); // records the change in the undo history
    ASSERT_TRUE (restoredState.undoManager.canUndo());

    restore (restored, stateOf (original));

    for (const auto& change : changedValues)
        EXPECT_FLOAT_EQ (valueOf (restoredState.parameters, change.id), change.value) << change.id;
    EXPECT_FLOAT_EQ (restoredState.editorScale.load(), 1.5f);
    // The restore leaves nothing to undo, so undoing cannot bring back the value that was there
    // before.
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
        // The normalised values right after the save, which every restore must bring back exactly.
        const auto expected = testing_support::normalisedValues (processor);

        juce::Random random (changed ? 7 : 8);
        for (int round = 0; round < 20; ++round)
        {
            for (auto* parameter : processor.getParameters())
                parameter->setValueNotifyingHost (random.nextFloat());

            restore (processor, saved);
            EXPECT_EQ (testing_support::normalisedValues (processor), expected) << "round " << round;
        }
    }
}

TEST (StateBlock, IsABinaryValueTreeWithVersionAndScale)
{
    Processor processor;
    processor.getStateManager().editorScale = 1.25f;

    // Starts with 4096 zero bytes: the check that the whole block reads back as the tree shows
    // getStateInformation replaced them rather than appending.
    juce::MemoryBlock block (4096, true); // getState replaces, never appends
    processor.getStateInformation (block);
    const auto tree = juce::ValueTree::readFromData (block.getData(), block.getSize());

    ASSERT_TRUE (tree.hasType ("PARAMS"));
    // Rewriting the parsed tree must give the very same bytes, so the block holds the tree and
    // nothing else.
    EXPECT_EQ (blockOf (tree), block);
    EXPECT_TRUE (tree.getProperty ("stateVersion").isInt());
    EXPECT_EQ (static_cast<int> (tree.getProperty ("stateVersion")), 2);
    EXPECT_TRUE (tree.getProperty ("editorScale").isDouble());
    EXPECT_DOUBLE_EQ (static_cast<double> (tree.getProperty ("editorScale")), 1.25);
    // One PARAM per parameter: the seven of changedValues.
    EXPECT_EQ (tree.getNumChildren(), 7);
    for (const auto& child : tree)
        EXPECT_TRUE (child.hasType ("PARAM") && child.hasProperty ("id") && child.hasProperty ("value"));

    // The version and scale go on the copy only.
    EXPECT_FALSE (processor.getStateManager().parameters.state.hasProperty ("stateVersion"));
}

TEST (StateBlock, WithoutAScaleRestoresScaleOne)
{
    Processor source;
    // A fresh instance's tree, sent as it is, stands for a block without the scale.
    auto tree = source.getStateManager().parameters.copyState();

    Processor processor;
    processor.getStateManager().editorScale = 1.75f;
    restore (processor, blockOf (tree));
    // A missing scale resets the scale to 1.0 rather than keeping the 1.75 set before.
    EXPECT_FLOAT_EQ (processor.getStateManager().editorScale.load(), 1.0f);
}

TEST (StateBlock, LiveTreeKeepsRestoredRootPropertiesUntilTheNextSave)
{
    Processor source;
    source.getStateManager().editorScale = 0.75f;

    Processor processor;
    auto& state = processor.getStateManager();
    restore (processor, stateOf (source));
    EXPECT_DOUBLE_EQ (static_cast<double> (state.parameters.state.getProperty ("editorScale")), 0.75);

    state.editorScale = 2.0f;
    // The next save writes the current scale, 2.0, not the 0.75 still on the live tree.
    const auto saved = stateOf (processor);
    const auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    EXPECT_DOUBLE_EQ (static_cast<double> (tree.getProperty ("editorScale")), 2.0);
}

TEST (StateBlock, SnapshotsStayOutOfTheBlock)
{
    Processor processor;
    auto& state = processor.getStateManager();
    setValue (state.parameters, "feedback", 80.0f);
    // The test expects index -3 to store into slot 0 and index 9 into slot 1.
    state.storeSnapshot (-3);
    setValue (state.parameters, "feedback", 10.0f);
    state.storeSnapshot (9);
    state.activeSnapshot = 1;

    EXPECT_FLOAT_EQ (static_cast<float> (state.snapshots[0].getChildWithProperty ("id", "feedback")["value"]), 80.0f);
    EXPECT_FLOAT_EQ (static_cast<float> (state.snapshots[1].getChildWithProperty ("id", "feedback")["value"]), 10.0f);

    Processor reopened;
    restore (reopened, stateOf (processor));
    const auto& reopenedState = reopened.getStateManager();
    // A fresh instance gets no snapshots from the block and starts on snapshot 0, but takes the
    // parameter value that was live at the save, 10.
    EXPECT_FALSE (reopenedState.snapshots[0].isValid());
    EXPECT_FALSE (reopenedState.snapshots[1].isValid());
    EXPECT_EQ (reopenedState.activeSnapshot, 0);
    EXPECT_FLOAT_EQ (valueOf (reopened.getStateManager().parameters, "feedback"), 10.0f);

    // A restore into the instance that holds them leaves its own snapshots alone.
    setValue (reopened.getStateManager().parameters, "feedback", 33.0f);
    // Restoring over the instance that holds snapshots changes its parameters only: both snapshots
    // and the active index 1 stay.
    restore (processor, stateOf (reopened));
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "feedback"), 33.0f);
    EXPECT_FLOAT_EQ (static_cast<float> (state.snapshots[0].getChildWithProperty ("id", "feedback")["value"]), 80.0f);
    EXPECT_FLOAT_EQ (static_cast<float> (state.snapshots[1].getChildWithProperty ("id", "feedback")["value"]), 10.0f);
    EXPECT_EQ (state.activeSnapshot, 1);
}

/** A bare processor that owns a StateManager whose migration hook records its calls and renames
    the "level" parameter of version 1 to "gain". */
class MigratingProcessor : public juce::AudioProcessor
{
public:
    class Migrator : public kelm::core::StateManager
    {
    public:
        using StateManager::StateManager;

        // Each child is a ValueTree handle onto shared data, so setProperty on the loop copy
        // renames the parameter in state itself.
        void migrateState (juce::ValueTree& state, int fromVersion) override
        {
            migratedFrom = fromVersion;
            for (auto child : state)
                if (child["id"] == juce::var ("level"))
                    child.setProperty ("id", "gain", nullptr);
        }

        // Stays empty when setState does not call migrateState.
        std::optional<int> migratedFrom;
    };

    // 2 is the version this StateManager treats as current; blocks with a lower or missing version
    // are migrated, as the cases below show.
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
    void getStateInformation (juce::MemoryBlock& destination) override { state.getState (destination); }
    void setStateInformation (const void* data, int size) override { state.setState (data, size); }

    Migrator state;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // gain runs from 0 to 10 with default 1, so 7 after a migration and 1 without one are told
        // apart from the 4 set before each restore.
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
        // The stored parameter uses the old id "level", which only migration turns into "gain".
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", "level" }, { "value", 7.0 } }), nullptr);

        MigratingProcessor processor;
        // Setting gain to 4 first shows that a restore returns a parameter absent from the block
        // to its default rather than leaving it as it was.
        testing_support::setValue (processor.state.parameters, "gain", 4.0f);
        restore (processor, blockOf (tree));

        EXPECT_EQ (processor.state.migratedFrom, c.expectedMigration) << c.storedVersion.value_or (-1);
        EXPECT_FLOAT_EQ (valueOf (processor.state.parameters, "gain"), c.expectedGain)
            << c.storedVersion.value_or (-1);
    }
}
} // namespace
