/*
 * Shows one tooltip panel at a time, under or over a target control, with a shadow drawn by a
 * backdrop that follows the layer. All requests share a single timer: a request cancels any
 * pending hide and shows the tooltip at once or after the delay. hideSoon drops the target and
 * hides after a grace period, and the timer callback carries out whichever action is pending.
 * Showing waits while a mouse button is held, then sizes the panel to the text and keeps it inside
 * the parent.
 */
#include "TooltipLayer.h"

#include "kelm_Typography.h"

#include <cmath>

namespace kelm::gui
{
namespace
{
constexpr int showDelayMs = 350;
constexpr int hideDelayMs = 120;
constexpr int buttonDownRetryMs = 200;
constexpr float textHeight = 11.5f;
constexpr int maxTextWidth = 240;
constexpr int lineHeight = 14;
constexpr int edgeMargin = 2;
constexpr int targetGap = 4;
constexpr float panelInset = 6.0f;
} // namespace

TooltipLayer::TooltipLayer (const Theme& themeToUse)
    : theme (themeToUse),
      backdrop ({ theme.overlayShadow }, [this] { return panelPath(); })
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
    setVisible (false);
    backdrop.follow (*this);
}

TooltipLayer::~TooltipLayer()
{
    stopTimer();
}

void TooltipLayer::requestTooltip (juce::Component& component, const juce::String& text)
{
    target = &component;
    pendingText = text;
    hidePending = false;
    // Once a tooltip is up, moving to another control swaps the text with no fresh delay.
    if (isVisible() || instant)
        showNow();
    else
        startTimer (showDelayMs);
}

void TooltipLayer::hideSoon()
{
    target = nullptr;
    hidePending = true;
    startTimer (hideDelayMs);
}

void TooltipLayer::toggleInstant()
{
    instant = ! instant;
    if (! instant)
    {
        stopTimer();
        hide();
    }
}

void TooltipLayer::timerCallback()
{
    stopTimer();
    if (hidePending)
        hide();
    else
        showNow();
}

void TooltipLayer::showNow()
{
    // While a button is held, for example during a drag, this retries every 200 ms rather than
    // popping up.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
    {
        startTimer (buttonDownRetryMs);
        return;
    }

    stopTimer();
    auto* parent = getParentComponent();
    // The timer is already stopped, so a missing parent, a deleted target or empty text ends the
    // request here.
    if (parent == nullptr || target.get() == nullptr || pendingText.isEmpty())
        return;

    shownText = pendingText;

    // One spare line of height keeps a single line clear of the rounded panel's edges.
    const auto textWidth = (int) std::ceil (bodyFont (textHeight).getStringWidthFloat (shownText)) + 8;
    const auto contentWidth = juce::jmin (textWidth, maxTextWidth);
    // For example, a text 500 pixels wide is capped at 240 and takes 500/240 + 1 = 3 lines, giving
    // a height of 3 × 14 + 20 = 62.
    const auto lines = juce::jmax (1, textWidth / juce::jmax (contentWidth, 1) + 1);
    const auto h = lines * lineHeight + 20;
    const auto w = contentWidth + 28;

    const auto area = parent->getLocalArea (target.get(), target->getLocalBounds());
    // The panel is centred on the target, then clamped to the parent; if it is wider than the
    // parent, the left margin wins.
    auto x = area.getX() + area.getWidth() / 2 - w / 2;
    if (x < edgeMargin)
        x = edgeMargin;
    else
        x = juce::jmin (x, juce::jmax (parent->getWidth() - w - edgeMargin, edgeMargin));

    auto y = area.getBottom() + targetGap;
    // The panel moves above the target when it would run past the bottom, but never above the top
    // margin.
    if (y + h > parent->getHeight() - edgeMargin)
        y = juce::jmax (area.getY() - h - targetGap, edgeMargin);

    setBounds (x, y, w, h);
    setVisible (true);
    toFront (false);
    repaint();
}

void TooltipLayer::hide()
{
    setVisible (false);
}

juce::Path TooltipLayer::panelPath() const
{
    juce::Path panel;
    // The panel is inset 6 pixels on every side, and a layer under 12 pixels wide or high yields a
    // zero size rather than a negative one.
    panel.addRoundedRectangle (panelInset, panelInset, juce::jmax ((float) getWidth() - 2 * panelInset, 0.0f),
                               juce::jmax ((float) getHeight() - 2 * panelInset, 0.0f), theme.radiusMedium);
    return panel;
}

void TooltipLayer::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.setColour (theme.controlFill);
    g.fillPath (panelPath());

    g.setColour (theme.controlOutline);
    // The outline runs half a pixel inside the fill's edge, so its 1-pixel stroke covers whole
    // pixels.
    g.drawRoundedRectangle (6.5f, 6.5f, juce::jmax (width - 13.0f, 0.0f), juce::jmax (height - 13.0f, 0.0f),
                            theme.radiusMedium, 1.0f);

    g.setColour (theme.textSecondary);
    g.setFont (bodyFont (textHeight));
    // These margins match the 28 and 20 pixels added to the panel size in showNow, and at most 3
    // lines are fitted.
    g.drawFittedText (shownText, { 14, 10, juce::jmax (getWidth() - 28, 0), juce::jmax (getHeight() - 20, 0) },
                      juce::Justification::centredLeft, 3);
}
} // namespace kelm::gui
