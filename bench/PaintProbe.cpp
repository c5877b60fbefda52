/*
 * Records the clip area of each paint the probe receives, and names the smallest component that
 * holds a recorded area, so the paints can be attributed to parts of the window.
 */
#include "PaintProbe.h"

#include <typeinfo>

PaintProbe::PaintProbe()
{
    // Neither the probe nor its children take clicks, so the mouse reaches the editor beneath.
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

void PaintProbe::attachTo (juce::Component& window)
{
    window.addAndMakeVisible (this);
    setBounds (window.getLocalBounds());
}

void PaintProbe::paint (juce::Graphics& g) { areas.push_back (g.getClipBounds()); }

juce::String PaintProbe::whatFills (juce::Rectangle<int> area) const
{
    auto* window = getParentComponent();
    auto* holder = window;
    // Each pass moves into the first visible child, other than the probe, whose bounds in window
    // coordinates contain the whole area, and stops once no child does.
    for (bool deeper = holder != nullptr; deeper;)
    {
        deeper = false;
        for (auto* child : holder->getChildren())
            if (child != this && child->isVisible() && window->getLocalArea (child, child->getLocalBounds()).contains (area))
            {
                holder = child;
                deeper = true;
                break;
            }
    }
    if (holder == nullptr)
        return {};
    const auto title = holder->getTitle();
    // The type name comes from typeid, as the compiler names it, followed by the title in quotes
    // when the component has one.
    return juce::String (typeid (*holder).name()) + (title.isEmpty() ? juce::String() : " \"" + title + "\"");
}
