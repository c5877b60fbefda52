/*
 * Draws and drives the editor's top strip: emblem and plug-in name on the left, a centred preset
 * group, and a right-aligned cluster of A/B, undo/redo, help and settings buttons. Nothing shown
 * is cached. refresh reads the preset name, modified flag, active snapshot and undo availability
 * from the processor, and it runs on preset-manager change messages, on a 600 ms timer and right
 * after the header's own actions. Preset and help clicks, size and language choices go out through
 * callbacks the editor sets, and menu actions first check that the header still exists.
 */
#include "HeaderBar.h"

#include "kelm_Typography.h"

#include <cmath>

namespace kelm::gui
{
namespace
{
constexpr int refreshIntervalMs = 600;
} // namespace

HeaderBar::HeaderBar (core::ProcessorBase& processorToShow, const Theme& themeToUse)
    : processor (processorToShow), theme (themeToUse)
{
    // The symbols mean nothing to a screen reader; every other control is read by its caption.
    prevButton.setTitle ("previous preset");
    nextButton.setTitle ("next preset");
    for (auto* button : std::initializer_list<juce::Button*> { &slotAButton, &slotBButton, &undoButton, &redoButton,
                                                               &helpButton, &settingsButton })
        button->setTitle (button->getName());

    prevButton.onClick = [this] { stepPreset (-1); };
    nextButton.onClick = [this] { stepPreset (1); };
    presetButton.onClick = [this]
    {
        if (onPresetClicked)
            onPresetClicked();
    };
    slotAButton.onClick = [this] { selectSlot (0); };
    slotBButton.onClick = [this] { selectSlot (1); };
    // Refreshed at once, so redo is ready the moment something was undone.
    undoButton.onClick = [this]
    {
        processor.getStateManager().undoManager.undo();
        refresh();
    };
    redoButton.onClick = [this]
    {
        processor.getStateManager().undoManager.redo();
        refresh();
    };
    helpButton.onClick = [this]
    {
        if (onHelpClicked)
            onHelpClicked();
    };
    settingsButton.onClick = [this] { showSettingsMenu(); };

    for (auto* button : std::initializer_list<juce::Button*> { &prevButton, &nextButton, &presetButton, &slotAButton,
                                                               &slotBButton, &undoButton, &redoButton, &helpButton,
                                                               &settingsButton })
        addAndMakeVisible (button);

    // Tab follows the strip from left to right; by position alone, the icons a pixel higher
    // than "a" and "b" would come first.
    int focusOrder = 0;
    for (auto* button : std::initializer_list<juce::Button*> { &prevButton, &presetButton, &nextButton, &slotAButton,
                                                               &slotBButton, &undoButton, &redoButton, &helpButton,
                                                               &settingsButton })
        button->setExplicitFocusOrder (++focusOrder);
    addChildComponent (stepNotice);

    processor.getPresetManager().addChangeListener (this);
    refresh();
    startTimer (refreshIntervalMs);
}

HeaderBar::~HeaderBar()
{
    stopTimer();
    // JUCE closes a menu whose target is gone only once the mouse moves; close it with the editor.
    if (settingsMenuOpen)
        juce::PopupMenu::dismissAllActiveMenus();
    // Unregistered so the preset manager no longer calls into a destroyed header.
    processor.getPresetManager().removeChangeListener (this);
}

bool HeaderBar::isWide() const
{
    // 540 pixels or more in the header's own coordinates select the larger icon and title font.
    return getWidth() >= 540;
}

int HeaderBar::iconSize() const
{
    return isWide() ? 26 : 22;
}

juce::Font HeaderBar::titleFont (float wideHeight, float narrowHeight) const
{
    return boldDisplayFont (isWide() ? wideHeight : narrowHeight);
}

int HeaderBar::titleEnd() const
{
    const auto nameWidth = (int) std::ceil (titleFont (20.0f, 17.0f).getStringWidthFloat (processor.getInfo().name));
    // Example: wide header, icon 26, name 100 pixels wide gives 26 + 16 + 104 + 16 = 162; any name
    // wider than 156 pixels is counted as 160.
    return iconSize() + 16 + juce::jmin (nameWidth + 4, 160) + 16;
}

void HeaderBar::paint (juce::Graphics& g)
{
    g.fillAll (theme.barBackground);
    g.setColour (theme.edge);
    g.fillRect (0, getHeight() - 1, getWidth(), 1);

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The emblem is requested at physical pixels: a 26-pixel icon on a 2× display asks for 52, and
    // never for less than 1.
    const auto& emblem = emblemResource.reducedTo (juce::jmax (juce::roundToInt ((float) iconSize() * scale), 1));
    if (emblem.isValid())
        paintTitle (g, emblem);
    else
        paintFallbackTitle (g);
}

void HeaderBar::paintTitle (juce::Graphics& g, const juce::Image& emblem)
{
    const auto s = (float) iconSize();
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (emblem, { 16.0f, (float) getHeight() / 2.0f - s / 2.0f, s, s }, juce::RectanglePlacement::centred);

    const auto textX = iconSize() + 16 + 8;
    // Example: with titleEnd 162 and textX 50 the name gets 162 − 4 − 50 = 108 pixels; at 30 or
    // less it is left out and only the emblem shows.
    const auto textWidth = titleEnd() - 4 - textX;
    if (textWidth <= 30)
        return;

    g.setColour (theme.textPrimary);
    g.setFont (titleFont (20.0f, 17.0f));
    g.drawText (processor.getInfo().name, textX, 0, textWidth, getHeight(), juce::Justification::centredLeft, true);
}

void HeaderBar::paintFallbackTitle (juce::Graphics& g)
{
    juce::Path crescent;
    crescent.addEllipse (0.0f, 0.0f, 20.0f, 20.0f);
    crescent.addEllipse (4.6f, 2.2f, 15.6f, 15.6f);
    // Even-odd filling cuts the inner circle out of the outer one, leaving a crescent, which is
    // then moved 16 pixels in and centred vertically.
    crescent.setUsingNonZeroWinding (false);
    crescent.applyTransform (juce::AffineTransform::translation (16.0f, (float) getHeight() / 2.0f - 10.0f));
    g.setColour (theme.accent);
    g.fillPath (crescent);

    g.setColour (theme.textPrimary);
    g.setFont (titleFont (18.0f, 16.0f));
    g.drawText (processor.getInfo().name, 44, 0, isWide() ? 190 : 100, getHeight(), juce::Justification::centredLeft,
                true);
}

void HeaderBar::resized()
{
    // 12 pixels come off each side and 14 off the top and bottom; the rightmost 172 pixels hold
    // the buttons, placed from the right edge inward.
    auto area = getLocalBounds().reduced (12, 14);
    auto cluster = area.removeFromRight (172);

    settingsButton.setBounds (cluster.removeFromRight (28));
    cluster.removeFromRight (3);
    helpButton.setBounds (cluster.removeFromRight (28));
    cluster.removeFromRight (8);
    redoButton.setBounds (cluster.removeFromRight (22));
    undoButton.setBounds (cluster.removeFromRight (22));
    cluster.removeFromRight (8);
    slotBButton.setBounds (cluster.removeFromRight (22).reduced (0, 1));
    cluster.removeFromRight (2);
    slotAButton.setBounds (cluster.removeFromRight (22).reduced (0, 1));

    const auto start = titleEnd();
    // 186 pixels are kept clear for the right-hand cluster and margin, and the group, capped at
    // 330, is centred in what remains. Example: width 700 and titleEnd 162 leave 352, so a
    // 330-wide group starts at x 173, with y (56 − 28) / 2 = 14.
    const auto free = juce::jmax (juce::jmax (getWidth() - start, 0) - 186, 0);
    const auto groupWidth = juce::jmin (free, 330);
    juce::Rectangle<int> group (start + (free - groupWidth) / 2, (getHeight() - 28) / 2, groupWidth, 28);
    prevButton.setBounds (group.removeFromLeft (22));
    nextButton.setBounds (group.removeFromRight (22));
    presetButton.setBounds (group.reduced (3, 0));
    // The notice takes exactly the preset name's bounds, so it appears written over it.
    stepNotice.setBounds (presetButton.getBounds());
}

void HeaderBar::stepPreset (int delta)
{
    // A non-empty result names the presets skipped on the way and stays up for 4000 ms; otherwise
    // any earlier notice is cleared.
    if (const auto passedOver = processor.getPresetManager().stepPreset (delta); passedOver.isNotEmpty())
        stepNotice.show (passedOver, NoticeLine::Kind::attention, noticeMilliseconds);
    else
        stepNotice.clear();
}

void HeaderBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

void HeaderBar::timerCallback()
{
    refresh();
}

juce::String HeaderBar::presetText() const
{
    auto text = processor.getPresetManager().getCurrentPresetName();
    // An empty name shows as "default", and " *" marks changes since the preset was loaded.
    if (text.isEmpty())
        text = "default";
    return processor.getPresetManager().isModified() ? text + " *" : text;
}

void HeaderBar::refresh()
{
    const auto text = presetText();
    presetButton.setButtonText (text);
    presetButton.setTitle (text);

    auto& state = processor.getStateManager();
    // dontSendNotification only updates what the buttons show, without notifying their listeners.
    slotAButton.setToggleState (state.activeSnapshot == 0, juce::dontSendNotification);
    slotBButton.setToggleState (state.activeSnapshot == 1, juce::dontSendNotification);
    undoButton.setEnabled (state.undoManager.canUndo());
    redoButton.setEnabled (state.undoManager.canRedo());
}

void HeaderBar::selectSlot (int slot)
{
    processor.getStateManager().selectSnapshot (slot);
    refresh();
}

juce::PopupMenu HeaderBar::createSettingsMenu()
{
    juce::PopupMenu menu;
    // The popup uses the header's look-and-feel, so it matches the shell's theme.
    menu.setLookAndFeel (&getLookAndFeel());

    const auto& info = processor.getInfo();
    menu.addSectionHeader (info.name + "  v" + info.version);

    juce::PopupMenu::Item latency ("latency: " + juce::String (processor.getLatencySamples()) + " smp");
    menu.addItem (latency.setEnabled (false));
    menu.addSeparator();

    for (const auto scale : offeredScales)
    {
        // Each item's ID is its percentage, so 1.25 becomes 125; the action, not the ID, carries
        // the scale.
        const auto percentage = juce::roundToInt (scale * 100.0f);
        // The menu may outlive the editor; an item chosen after that does nothing.
        juce::PopupMenu::Item size ("size " + juce::String (percentage) + " %");
        size.setID (percentage).setAction ([safeThis = SafePointer<HeaderBar> (this), scale]
        {
            if (safeThis != nullptr && safeThis->onSizeChosen)
                safeThis->onSizeChosen (scale);
        });
        menu.addItem (size);
    }

    menu.addSeparator();
    // Past the sizes' IDs, which are their percentages.
    int languageId = 1000;
    for (const auto& [language, text] : { std::pair { TooltipLanguage::german, "Tooltips: Deutsch" },
                                          std::pair { TooltipLanguage::english, "Tooltips: English" } })
    {
        juce::PopupMenu::Item choice (text);
        // The language items get IDs 1001 and 1002, and only the one equal to tooltipLanguage is
        // ticked.
        choice.setID (++languageId).setTicked (language == tooltipLanguage).setAction ([safeThis = SafePointer<HeaderBar> (this), language = language]
        {
            if (safeThis != nullptr && safeThis->onTooltipLanguageChosen)
                safeThis->onTooltipLanguageChosen (language);
        });
        menu.addItem (choice);
    }
    return menu;
}

void HeaderBar::showSettingsMenu()
{
    // Set so the destructor knows to dismiss the menu; the completion callback clears it only if
    // the header still exists.
    settingsMenuOpen = true;
    createSettingsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&settingsButton),
                                        [safeThis = SafePointer<HeaderBar> (this)] (int)
                                        {
                                            if (safeThis != nullptr)
                                                safeThis->settingsMenuOpen = false;
                                        });
}
} // namespace kelm::gui
