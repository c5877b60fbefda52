/*
 * Declares a JUCE button that paints one of four vector icons in place of a caption. It takes its
 * colours from a Theme that it reaches through a pointer and does not copy.
 */
#pragma once

#include "Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelm::gui
{
/** A round-capped vector icon instead of a caption. */
class IconButton : public juce::Button
{
public:
    enum class Icon
    {
        undo,
        redo,
        help,
        settings
    };

    IconButton (const juce::String& name, Icon icon, const Theme* theme);
    ~IconButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void paintArrow (juce::Graphics& g, float cx, float cy, float radius, float direction) const;
    void paintGear (juce::Graphics& g, float cx, float cy, float radius) const;

    Icon icon;
    // The button stores only this pointer, so the theme it points to has to outlive the button.
    const Theme* theme;
};
} // namespace kelm::gui
