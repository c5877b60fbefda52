#pragma once

#include "NoticeLine.h"
#include "Theme.h"

#include "core/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelm::gui
{
/** The drop-down list of factory and user presets: a click on a row loads it, and a name field
    with "Save" and "Delete" keeps the user's own. It re-reads the names whenever it is shown
    and after each save or delete, and marks the user presets that cannot be loaded. A line
    above the field shows the name a preset will be stored under, asks before a save replaces
    a preset, and says why an action failed; a failure changes nothing. */
class PresetPanel : public juce::Component,
                    public juce::ListBoxModel
{
public:
    PresetPanel (core::PresetManager& presetManager, const Theme& theme);
    ~PresetPanel() override;

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;

    /** Screen readers name each row by its preset. */
    juce::String getNameForRow (int row) override;

    /** Re-reads the names: factory presets first, then the user's. */
    void refresh();

    /** What the panel last said; empty when it says nothing. */
    const NoticeLine& getNotice() const { return notice; }

    /** Whether the row's preset can be loaded, as its row shows. */
    bool isRowLoadable (int row) const;

    /** Called after a click on a row has loaded its preset. */
    std::function<void()> onPresetChosen;

private:
    bool isRow (int row) const;
    void showStoredName();
    void saveTypedName();
    void deleteSelected();

    core::PresetManager& presetManager;
    const Theme theme;
    juce::StringArray factoryNames;
    juce::StringArray rowNames;
    juce::StringArray unloadableNames;
    // The stored name a second press of "Save" replaces; set by the first press.
    juce::String replaceOnNextSave;
    juce::ListBox presetList;
    juce::TextEditor nameEditor;
    juce::TextButton saveButton { "Save" };
    juce::TextButton deleteButton { "Delete" };
    NoticeLine notice { theme };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPanel)
};
} // namespace kelm::gui
