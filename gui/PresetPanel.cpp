/*
 * Lays out and drives the preset browser: a list box modelled by the panel itself over factory and
 * user preset names, a name field with Save and Delete buttons, and a notice line. refresh
 * rebuilds the row names from the preset manager and marks user presets that fail its check; it
 * runs when the panel is shown and after each successful save or delete. Loading, checking, saving
 * and deleting all go through the preset manager, and each failure shows the manager's message in
 * the notice and returns early. replaceOnNextSave carries the confirmation of a replacing save
 * from one press to the next.
 */
#include "PresetPanel.h"

#include "kelm_Typography.h"

namespace kelm::gui
{
namespace
{
// How far the shade is shifted down beneath the panel's face.
constexpr float shadeDepth = 2.0f;
} // namespace

PresetPanel::PresetPanel (core::PresetManager& presetManagerToUse, const Theme& themeToUse)
    : presetManager (presetManagerToUse), theme (themeToUse)
{
    // The panel is its own list model; the destructor detaches it again.
    presetList.setModel (this);
    presetList.setRowHeight (24);
    presetList.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    presetList.setTitle ("presets");

    nameEditor.applyFontToAllText (bodyFont (13.0f));
    nameEditor.setTextToShowWhenEmpty ("Preset-Name...", theme.textMuted);
    // Level with the captions of the buttons beside it.
    nameEditor.setJustification (juce::Justification::centredLeft);
    nameEditor.setTitle ("Preset-Name");
    nameEditor.onReturnKey = [this] { saveTypedName(); };
    // Each edit re-checks the typed name and also drops a pending replace confirmation.
    nameEditor.onTextChange = [this] { showStoredName(); };
    // A longer name would not come back with the project that was saved with it.
    nameEditor.setInputRestrictions (kelm::core::PresetManager::maxRecordedNameLength);

    saveButton.setTitle (saveButton.getButtonText());
    deleteButton.setTitle (deleteButton.getButtonText());
    saveButton.onClick = [this] { saveTypedName(); };
    deleteButton.onClick = [this] { deleteSelected(); };

    addAndMakeVisible (presetList);
    addAndMakeVisible (nameEditor);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (deleteButton);
    addChildComponent (notice);
}

PresetPanel::~PresetPanel()
{
    // Detached so that the list box no longer calls back into a model that is being destroyed.
    presetList.setModel (nullptr);
}

void PresetPanel::refresh()
{
    factoryNames = presetManager.getFactoryPresetNames();
    rowNames = factoryNames;
    rowNames.addArray (presetManager.getUserPresetNames());
    unloadableNames.clear();
    // Only user rows are checked; factory rows are never marked unloadable.
    for (int row = factoryNames.size(); row < rowNames.size(); ++row)
        if (presetManager.checkPreset (rowNames[row]).failed())
            unloadableNames.add (rowNames[row]);
    // updateContent makes the list box ask getNumRows again after the names change.
    presetList.updateContent();
    presetList.repaint();
}

void PresetPanel::visibilityChanged()
{
    // Re-read on each show, so the rows are current every time the panel opens.
    if (isVisible())
        refresh();
}

void PresetPanel::paint (juce::Graphics& g)
{
    // The shade lies below the face, inside the panel's bounds: beyond them it would be cut off.
    const auto w = (float) getWidth();
    // The face leaves shadeDepth pixels free at the bottom for the shade; a 200-pixel-high panel
    // draws its face 198 high.
    const auto h = juce::jmax ((float) getHeight() - shadeDepth, 0.0f);
    const auto radius = theme.radiusLarge;

    g.setColour (theme.shadowBase.withAlpha (0.35f));
    g.fillRoundedRectangle (0.0f, shadeDepth, w, h, radius);
    g.setColour (theme.surface);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, radius);
    g.setColour (theme.edge);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), radius, 1.0f);
}

void PresetPanel::resized()
{
    // From the bottom up: a 30-pixel button row, a 6-pixel gap, the 28-pixel notice, a 4-pixel
    // gap, then the list; a 300-pixel-high panel, 280 inside the margin, leaves 212 for the list.
    auto area = getLocalBounds().reduced (10);
    auto bottomRow = area.removeFromBottom (30);
    area.removeFromBottom (6);
    notice.setBounds (area.removeFromBottom (28));
    area.removeFromBottom (4);
    presetList.setBounds (area);

    // Each button is 60 wide, taken from the right; the name field gets what remains.
    deleteButton.setBounds (bottomRow.removeFromRight (60));
    bottomRow.removeFromRight (6);
    saveButton.setBounds (bottomRow.removeFromRight (60));
    bottomRow.removeFromRight (6);
    nameEditor.setBounds (bottomRow);
}

int PresetPanel::getNumRows()
{
    return rowNames.size();
}

bool PresetPanel::isRow (int row) const
{
    // Guards every lookup by row, including -1, which getSelectedRow returns when no row is
    // selected.
    return juce::isPositiveAndBelow (row, rowNames.size());
}

bool PresetPanel::isRowLoadable (int row) const
{
    return isRow (row) && ! unloadableNames.contains (rowNames[row]);
}

void PresetPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (! isRow (row))
        return;

    if (rowIsSelected)
    {
        g.setColour (theme.accentSoft);
        g.fillRoundedRectangle (0.0f, 1.0f, (float) width, (float) height - 2.0f, theme.radiusSmall);
    }

    const auto& name = rowNames[row];
    // Decided by name, so a user preset named like a factory one is shown as the one it loads.
    const auto isFactory = factoryNames.contains (name);

    const auto isLoadable = isRowLoadable (row);

    // Factory rows in secondary text, loadable user rows in primary, unreadable ones muted.
    g.setColour (isFactory ? theme.textSecondary : isLoadable ? theme.textPrimary : theme.textMuted);
    g.setFont (bodyFont (13.0f));
    g.drawText (name, 10, 0, width - 20, height, juce::Justification::centredLeft, true);

    if (isFactory || ! isLoadable)
    {
        g.setColour (isFactory ? theme.textMuted : theme.meterClip);
        g.setFont (displayFont (9.0f).withExtraKerningFactor (0.02f));
        g.drawText (isFactory ? "FACTORY" : "UNREADABLE", 0, 0, width - 10, height, juce::Justification::centredRight,
                    true);
    }
}

juce::String PresetPanel::getNameForRow (int row)
{
    return isRow (row) ? rowNames[row] : juce::String();
}

void PresetPanel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (! isRow (row))
        return;

    // A failed load shows the manager's message and skips onPresetChosen.
    if (const auto loaded = presetManager.loadPreset (rowNames[row]); loaded.failed())
    {
        notice.show (loaded.getErrorMessage(), NoticeLine::Kind::attention);
        return;
    }
    // Clears an earlier failure message once a load succeeds.
    notice.clear();
    if (onPresetChosen)
        onPresetChosen();
}

void PresetPanel::showStoredName()
{
    // Any edit cancels a pending confirmation, so a changed name has to be confirmed again.
    replaceOnNextSave = {};
    const auto typed = nameEditor.getText().trim();
    if (typed.isEmpty())
    {
        notice.clear();
        return;
    }

    // checkSave reports the stored form of the name, which may differ from the typed one, and any
    // existing preset the save would replace.
    const auto check = presetManager.checkSave (typed);
    if (check.verdict.failed())
        notice.show (check.verdict.getErrorMessage(), NoticeLine::Kind::attention);
    else if (check.replaces.isNotEmpty())
        notice.show ("Saving replaces \"" + check.replaces + "\".", NoticeLine::Kind::info);
    else if (check.storedName != typed)
        notice.show ("Will be saved as \"" + check.storedName + "\".", NoticeLine::Kind::info);
    else
        notice.clear();
}

void PresetPanel::saveTypedName()
{
    const auto name = nameEditor.getText().trim();
    if (name.isEmpty())
        return;

    const auto check = presetManager.checkSave (name);
    if (check.verdict.failed())
    {
        notice.show (check.verdict.getErrorMessage(), NoticeLine::Kind::attention);
        return;
    }
    // The first press for a name that replaces a preset only arms the confirmation; a second press
    // with the same stored name falls through and saves.
    if (check.replaces.isNotEmpty() && replaceOnNextSave != check.storedName)
    {
        replaceOnNextSave = check.storedName;
        notice.show ("\"" + check.replaces + "\" exists. Press Save again to replace it.", NoticeLine::Kind::attention);
        return;
    }

    replaceOnNextSave = {};
    // Saved under the typed name; the notice below uses the stored form that checkSave reported.
    if (const auto saved = presetManager.savePreset (name); saved.failed())
    {
        notice.show (saved.getErrorMessage(), NoticeLine::Kind::attention);
        return;
    }
    notice.show ("Saved \"" + check.storedName + "\".", NoticeLine::Kind::info);
    refresh();
    // The new row sits below the factory presets, usually out of view.
    const auto savedRow = rowNames.indexOf (check.storedName, false, factoryNames.size());
    if (savedRow >= 0)
        presetList.scrollToEnsureRowIsOnscreen (savedRow);
}

void PresetPanel::deleteSelected()
{
    // -1 when nothing is selected, which isRow rejects.
    const auto row = presetList.getSelectedRow();
    if (! isRow (row))
        return;

    if (const auto deleted = presetManager.deletePreset (rowNames[row]); deleted.failed())
    {
        notice.show (deleted.getErrorMessage(), NoticeLine::Kind::attention);
        return;
    }
    // The selection would otherwise move on to the next preset, and a second click delete it too.
    presetList.deselectAllRows();
    notice.clear();
    refresh();
}
} // namespace kelm::gui
