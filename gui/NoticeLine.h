#pragma once

#include "Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelm::gui
{
/** A short message where the user acted: what a preset action will do, or why it failed. Every
    editor says such things in this one look, in up to two lines; a problem is also read out by
    screen readers. It takes no clicks, so it may lie over a control for a while. */
class NoticeLine : public juce::Component,
                   private juce::Timer
{
public:
    enum class Kind
    {
        info,     // what is about to happen, or has
        attention // a failure, or a question the user has to answer
    };

    explicit NoticeLine (const Theme& theme);

    /** Replaces the message; a hold of 0 keeps it until the next one or clear(). */
    void show (const juce::String& text, Kind kind, int holdMilliseconds = 0);
    void clear();

    const juce::String& getText() const { return text; }
    Kind getKind() const { return kind; }

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    static constexpr float fontHeight = 11.5f;

private:
    void timerCallback() override;

    const Theme theme;
    juce::String text;
    Kind kind = Kind::info;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoticeLine)
};
} // namespace kelm::gui
