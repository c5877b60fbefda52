#pragma once

#include "Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <melatonin_blur/melatonin_blur.h>

#include <functional>
#include <vector>

namespace kelm::gui
{
/** The drop shadow of a control or a floating panel, drawn by a component behind it: a soft
    shadow reaches further than the margin around the shape, and drawn by the control itself it
    would end at the control's bounds in a hard edge. The backdrop sits in the nearest ancestor
    with room for the whole shadow (the editor's root always takes it, as the window's edge ends
    a shadow anyway), just behind the control or the ancestor's child that holds it, and follows
    the control's place, size, visibility and stacking. Without room anywhere nothing is drawn,
    rather than a shadow cut off. Ignores the mouse and screen readers. */
class ShadowBackdrop : public juce::Component, private juce::ComponentListener
{
public:
    /** The shape casting the shadow, in the control's coordinates, for its current size. */
    using Shape = std::function<juce::Path()>;

    ShadowBackdrop (const std::vector<ShadowStyle>& styles, Shape shape);
    ~ShadowBackdrop() override;

    /** Starts following the control, which usually owns this backdrop. */
    void follow (juce::Component& control);

    void paint (juce::Graphics& g) override;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBroughtToFront (juce::Component&) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;

    /** Listens to the control and all its ancestors, whose moves also move the control. */
    void watchAncestry();
    void place();
    void leaveHost();

    const int reach;
    Shape shape;
    melatonin::DropShadow shadow;
    juce::Component* control = nullptr;
    std::vector<juce::Component*> watched;
};
} // namespace kelm::gui
