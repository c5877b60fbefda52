#pragma once

#include "ShadowBackdrop.h"
#include "Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelm::gui
{
/** The language the tooltips speak; German unless the user chose English. */
enum class TooltipLanguage
{
    german,
    english
};

/** The editor's own tooltips, drawn in the theme's style next to the hovered control. One
    layer per editor sits on top of the root component and never takes the mouse; the editor
    tells it which control the mouse entered and when to hide. */
class TooltipLayer : public juce::Component, public juce::Timer
{
public:
    explicit TooltipLayer (const Theme& theme);
    ~TooltipLayer() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** The mouse entered a control with a tooltip: show it after the hover delay, or at once
        if a tooltip is already up or help mode is on. */
    void requestTooltip (juce::Component& component, const juce::String& text);

    /** The mouse went somewhere without a tooltip: hide after a short grace period, which a
        new request cancels. */
    void hideSoon();

    /** Help mode shows tooltips without the hover delay; turning it off hides the tooltip. */
    void toggleInstant();

    const juce::String& getShownText() const noexcept { return shownText; }

private:
    void showNow();
    void hide();
    juce::Path panelPath() const;

    Theme theme;
    ShadowBackdrop backdrop;
    juce::WeakReference<juce::Component> target;
    juce::String pendingText;
    juce::String shownText;
    bool hidePending = false;
    bool instant = false;
};
} // namespace kelm::gui
