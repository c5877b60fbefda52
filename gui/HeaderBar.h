#pragma once

#include "IconButton.h"
#include "NoticeLine.h"
#include "ResourceImage.h"
#include "Theme.h"
#include "TooltipLayer.h"
#include "WindowScales.h"

#include "core/ProcessorBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelm::gui
{
/** The strip at the top of every editor: emblem and name, preset stepping with the current
    preset's name, A/B comparison, undo and redo, help and a settings menu. What it shows is
    recomputed from the processor on every preset change and every 600 ms, never stored. */
class HeaderBar : public juce::Component,
                  public juce::ChangeListener,
                  public juce::Timer
{
public:
    HeaderBar (core::ProcessorBase& processor, const Theme& theme);
    ~HeaderBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    /** Shows the current preset (with " *" once a parameter differs from it), the active A/B
        slot and whether there is anything to undo or redo. */
    void refresh();

    /** Switches the comparison slot: 0 is A, 1 is B. */
    void selectSlot (int slot);

    /** The menu that the settings button opens: name and version, latency, window sizes and
        the tooltips' language. */
    juce::PopupMenu createSettingsMenu();
    void showSettingsMenu();

    /** Where the emblem and name end. */
    int titleEnd() const;

    /** Loads the neighbouring preset; says over the preset's name for a while which presets it
        passed over because they cannot be loaded. */
    void stepPreset (int delta);

    /** What the header last said over the preset's name; hidden when nothing. */
    const NoticeLine& getNotice() const { return stepNotice; }

    static constexpr int noticeMilliseconds = 4000;

    std::function<void()> onPresetClicked;
    std::function<void()> onHelpClicked;
    std::function<void (float)> onSizeChosen;
    std::function<void (TooltipLanguage)> onTooltipLanguageChosen;

    /** The language the settings menu ticks. */
    TooltipLanguage tooltipLanguage = TooltipLanguage::german;

private:
    bool isWide() const;
    int iconSize() const;
    juce::Font titleFont (float wideHeight, float narrowHeight) const;
    void paintTitle (juce::Graphics& g, const juce::Image& emblem);
    void paintFallbackTitle (juce::Graphics& g);
    juce::String presetText() const;

    core::ProcessorBase& processor;
    const Theme theme;

    juce::TextButton prevButton { "<" };
    juce::TextButton nextButton { ">" };
    juce::TextButton presetButton;
    juce::TextButton slotAButton { "a" };
    juce::TextButton slotBButton { "b" };
    IconButton undoButton { "undo", IconButton::Icon::undo, &theme };
    IconButton redoButton { "redo", IconButton::Icon::redo, &theme };
    IconButton helpButton { "help", IconButton::Icon::help, &theme };
    IconButton settingsButton { "settings", IconButton::Icon::settings, &theme };
    NoticeLine stepNotice { theme };

    bool settingsMenuOpen = false;

    ResourceImage emblemResource { "kelmmoon1024_png" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
} // namespace kelm::gui
