#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

namespace kelm::core
{
/** Holds a plug-in's parameter state: undo history, parameter tree, editor scale and the
    A/B snapshots. Widgets find their parameters here by ID. */
class StateManager
{
public:
    StateManager (int stateVersion, juce::AudioProcessor& processor,
                  juce::AudioProcessorValueTreeState::ParameterLayout layout);

    /** Hook for bringing a state written by an older version up to date. */
    virtual void migrateState (juce::ValueTree& state, int fromVersion);

    virtual ~StateManager();

    /** Never fails: an ID the tree lacks yields one shared placeholder that has no effect.
        Message thread only. */
    juce::RangedAudioParameter& getParameter (const juce::String& id);

    /** Writes the parameter tree with "stateVersion" and "editorScale" as a binary value tree,
        replacing the block's content. A valid extraChild is written as a further child of the
        root; the live tree never holds it. */
    void getState (juce::MemoryBlock& destination, const juce::ValueTree& extraChild = {});

    /** Applies a block written by getState, migrating older versions first. Anything that is
        not such a block is ignored: never throws, and reads any block in bounded time.
        Every child of extraChildType is taken out of the block before it applies, so the live
        tree never holds one; the first of them is returned. Invalid when the block has none or
        was ignored. */
    juce::ValueTree setState (const void* data, int sizeInBytes, const juce::Identifier& extraChildType = {});

    /** Keeps a copy of the current parameters for A/B comparison; the slot is clamped to 0..1. */
    void storeSnapshot (int slot);

    /** Switches the A/B comparison to a slot, 0 or 1: the current parameters are kept in the
        active slot, and the other slot's, once it holds any, replace them, all but bypass.
        Selecting the active slot changes nothing. */
    void selectSnapshot (int slot);

    /** The type of the parameter tree, the root of the state block and of preset files. */
    static constexpr const char* parameterTreeType = "PARAMS";

    const int stateVersion;
    juce::UndoManager undoManager { 30720, 30 };
    juce::AudioProcessorValueTreeState parameters;
    std::atomic<float> editorScale { 1.0f };
    std::array<juce::ValueTree, 2> snapshots;
    int activeSnapshot = 0;

private:
    void setParametersExactlyToTree();

    std::unique_ptr<juce::AudioParameterFloat> missingParameter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateManager)
};
} // namespace kelm::core
