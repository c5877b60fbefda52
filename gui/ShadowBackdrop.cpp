#include "ShadowBackdrop.h"

#include "Painting.h"

namespace kelm::gui
{
ShadowBackdrop::ShadowBackdrop (const ShadowStyle& style, float inset, float radius)
    : reach (style.radius + juce::jmax (std::abs (style.offset.x), std::abs (style.offset.y))),
      panelInset (inset),
      cornerRadius (radius),
      shadow (shadowParameters (style))
{
    setInterceptsMouseClicks (false, false);
}

void ShadowBackdrop::showBehind (juce::Component& panel)
{
    auto* parent = panel.getParentComponent();
    if (parent == nullptr)
        return;

    setBounds (panel.getBounds().expanded (reach));
    setAlwaysOnTop (panel.isAlwaysOnTop());
    if (getParentComponent() != parent)
        parent->addChildComponent (this);
    setVisible (true);
    toBehind (&panel);
}

void ShadowBackdrop::paint (juce::Graphics& g)
{
    juce::Path panel;
    panel.addRoundedRectangle (getLocalBounds().toFloat().reduced ((float) reach + panelInset), cornerRadius);
    shadow.render (g, panel);
}
} // namespace kelm::gui
