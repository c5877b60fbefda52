#pragma once

#include "Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <melatonin_blur/melatonin_blur.h>

namespace kelm::gui
{
/** The drop shadow of a floating panel (a choice list, a tooltip), drawn by a sibling behind
    it: the panel's own margin is far narrower than a soft shadow, which would end there in a
    hard edge. The panel is a rounded rectangle inset from its component's bounds. Ignores the
    mouse. */
class ShadowBackdrop : public juce::Component
{
public:
    ShadowBackdrop (const ShadowStyle& style, float panelInset, float cornerRadius);

    /** Places the backdrop around a panel component's bounds, in its parent, just behind it. */
    void showBehind (juce::Component& panel);

    void paint (juce::Graphics& g) override;

private:
    const int reach;
    const float panelInset;
    const float cornerRadius;
    melatonin::DropShadow shadow;
};
} // namespace kelm::gui
