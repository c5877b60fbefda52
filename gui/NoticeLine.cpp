/*
 * Shows a one-line notice over other controls without taking clicks. show() sets the text and
 * kind, makes the line visible only while there is text, and can start a timer whose callback
 * clears it. An attention notice is also announced to screen readers and painted as a card with a
 * red mark.
 */
#include "NoticeLine.h"

#include "kelm_Typography.h"

namespace kelm::gui
{
NoticeLine::NoticeLine (const Theme& themeToUse) : theme (themeToUse)
{
    // Clicks pass through to whatever lies underneath, with the line starting hidden.
    setInterceptsMouseClicks (false, false);
    setVisible (false);
    setTitle ("notice");
}

void NoticeLine::show (const juce::String& newText, Kind newKind, int holdMilliseconds)
{
    text = newText;
    kind = newKind;
    setTitle (text.isEmpty() ? "notice" : text);
    setVisible (text.isNotEmpty());
    repaint();

    // A hold of zero or less stops any pending timer, so an earlier timeout cannot clear the new
    // text.
    if (holdMilliseconds > 0)
        startTimer (holdMilliseconds);
    else
        stopTimer();

    if (kind == Kind::attention && text.isNotEmpty())
        juce::AccessibilityHandler::postAnnouncement (text, juce::AccessibilityHandler::AnnouncementPriority::high);
}

void NoticeLine::clear()
{
    // Passing empty text through show hides the line and restores the default title.
    show ({}, Kind::info);
}

// Read out as text while it shows, like a label.
std::unique_ptr<juce::AccessibilityHandler> NoticeLine::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

void NoticeLine::timerCallback()
{
    clear();
}

void NoticeLine::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat();
    if (kind == Kind::attention)
    {
        // A card with a red mark, so a failure reads as one at a glance, over any background.
        g.setColour (theme.controlFill);
        g.fillRoundedRectangle (area, theme.radiusSmall);
        g.setColour (theme.meterClip);
        g.drawRoundedRectangle (area.reduced (0.5f), theme.radiusSmall, 1.0f);
        // The mark is 4 px wide and inset 4 px top and bottom, moved 4 px right. Removing 6 more
        // px starts the text 10 px from the left edge.
        g.fillRoundedRectangle (area.removeFromLeft (4.0f).reduced (0.0f, 4.0f).translated (4.0f, 0.0f), 1.5f);
        area.removeFromLeft (6.0f);
    }
    else
    {
        g.setColour (theme.controlFill.withAlpha (0.5f));
        g.fillRoundedRectangle (area, theme.radiusSmall);
    }

    g.setColour (kind == Kind::attention ? theme.textPrimary : theme.textSecondary);
    g.setFont (bodyFont (fontHeight));
    // Allows up to two lines, and a minimum horizontal scale of 1.0 means the text is never
    // squeezed.
    g.drawFittedText (text, area.reduced (6.0f, 1.0f).toNearestInt(), juce::Justification::centredLeft, 2, 1.0f);
}
} // namespace kelm::gui
