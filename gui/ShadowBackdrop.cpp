/*
 * Draws a control's blurred drop shadow from a separate component that ignores the mouse and lives
 * in one of the control's ancestors. Following a control records it, listens to it and to each of
 * its ancestors, and places the backdrop. A later move, resize, reordering or visibility change of
 * any watched component places it again, and a reparenting first updates the listener set. Placing
 * picks the nearest ancestor that can hold the shadow and stacks the backdrop just behind the
 * child that leads to the control.
 */
#include "ShadowBackdrop.h"

#include "Painting.h"

#include <algorithm>
#include <cstdlib>

namespace kelm::gui
{
namespace
{
// The distance a shadow reaches past its shape is its radius plus its larger offset component. For
// example, radius 14 with offset (0, 6) reaches 20, and the largest value over all styles is kept.
int reachOf (const std::vector<ShadowStyle>& styles)
{
    int reach = 0;
    for (const auto& style : styles)
        reach = juce::jmax (reach, style.radius + juce::jmax (std::abs (style.offset.x), std::abs (style.offset.y)));
    return reach;
}

std::vector<melatonin::ShadowParametersInt> parametersOf (const std::vector<ShadowStyle>& styles)
{
    std::vector<melatonin::ShadowParametersInt> parameters;
    for (const auto& style : styles)
        parameters.push_back (shadowParameters (style));
    return parameters;
}

// A component carrying this property ends the search for a host, whether or not it has room.
bool isEditorRoot (const juce::Component& component) { return component.getProperties().contains ("kelmRoot"); }

bool holds (const std::vector<juce::Component*>& components, const juce::Component* component)
{
    return std::find (components.begin(), components.end(), component) != components.end();
}
} // namespace

ShadowBackdrop::ShadowBackdrop (const std::vector<ShadowStyle>& styles, Shape shapeOfControl)
    : reach (reachOf (styles)),
      shape (std::move (shapeOfControl)),
      shadow (parametersOf (styles))
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

ShadowBackdrop::~ShadowBackdrop()
{
    for (auto* component : watched)
        component->removeComponentListener (this);
}

void ShadowBackdrop::follow (juce::Component& controlToFollow)
{
    control = &controlToFollow;
    watchAncestry();
    place();
}

void ShadowBackdrop::watchAncestry()
{
    std::vector<juce::Component*> ancestry;
    for (auto* component = control; component != nullptr; component = component->getParentComponent())
        ancestry.push_back (component);

    // Only the changes: this runs inside these components' own listener calls.
    for (auto* component : watched)
        if (! holds (ancestry, component))
            component->removeComponentListener (this);
    for (auto* component : ancestry)
        if (! holds (watched, component))
            component->addComponentListener (this);
    watched = std::move (ancestry);
}

void ShadowBackdrop::place()
{
    if (control == nullptr)
    {
        leaveHost();
        return;
    }

    // The shape's bounds, grown by the reach and rounded outward to whole pixels, give the area
    // the shadow may paint, in the control's coordinates.
    const auto area = shape().getBounds().expanded ((float) reach).getSmallestIntegerContainer();

    // `level` is the host's child that holds the control: the backdrop goes right behind it.
    juce::Component* level = control;
    auto* host = control->getParentComponent();
    // Climbs while the candidate cannot contain the area, stopping at the first marked root
    // whatever its size.
    while (host != nullptr && ! isEditorRoot (*host) && ! host->getLocalBounds().contains (host->getLocalArea (control, area)))
    {
        level = host;
        host = host->getParentComponent();
    }

    // No ancestor held the area and none was a root, so the shadow would be cut off and the
    // backdrop leaves instead.
    if (host == nullptr)
    {
        leaveHost();
        return;
    }

    // The backdrop is not inside the components between the control and the host, so it must hide
    // itself whenever any of them is hidden.
    bool shown = true;
    for (auto* component = control; component != host; component = component->getParentComponent())
        shown = shown && component->isVisible();

    if (getParentComponent() != host)
        host->addChildComponent (this);
    // JUCE keeps always-on-top children in their own band, so the flag must match level's for the
    // backdrop to sit directly behind it.
    setAlwaysOnTop (level->isAlwaysOnTop());
    setBounds (host->getLocalArea (control, area));
    // Moves back only when it stands in front of level; a backdrop that is already behind is left
    // in place.
    if (host->getIndexOfChildComponent (this) > host->getIndexOfChildComponent (level))
        toBehind (level);
    setVisible (shown);
}

void ShadowBackdrop::leaveHost()
{
    if (auto* host = getParentComponent())
        host->removeChildComponent (this);
}

void ShadowBackdrop::paint (juce::Graphics& g)
{
    if (control == nullptr)
        return;

    auto path = shape();
    // The shape is in the control's coordinates; shifting it by the control's origin, as seen from
    // the backdrop, lines the shadow up with the control.
    path.applyTransform (juce::AffineTransform::translation (getLocalPoint (control, juce::Point<float>())));
    shadow.render (g, path);
}

void ShadowBackdrop::componentMovedOrResized (juce::Component&, bool, bool) { place(); }

void ShadowBackdrop::componentBroughtToFront (juce::Component&) { place(); }

void ShadowBackdrop::componentVisibilityChanged (juce::Component&) { place(); }

void ShadowBackdrop::componentParentHierarchyChanged (juce::Component&)
{
    watchAncestry();
    place();
}

void ShadowBackdrop::componentBeingDeleted (juce::Component& component)
{
    // A deleted ancestor is dropped from the list, so the destructor never unregisters from a
    // component that is gone.
    watched.erase (std::remove (watched.begin(), watched.end(), &component), watched.end());
    if (&component == control)
    {
        control = nullptr;
        leaveHost();
    }
}
} // namespace kelm::gui
