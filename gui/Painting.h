#pragma once

#include "Theme.h"

#include <melatonin_blur/melatonin_blur.h>

namespace kelm::gui
{
/** The stroke of every arc and outline icon: curved joints, rounded ends. */
juce::PathStrokeType roundedStroke (float thickness);

/** Strokes an arc around a centre with roundedStroke, angles clockwise from 12 o'clock. */
void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float fromAngle, float toAngle, float thickness);

/** A theme shadow as the blur kit's parameters, without spread. */
melatonin::ShadowParametersInt shadowParameters (const ShadowStyle& style);

/** The pill of the small controls (chips, selectors, toggles): the face inset by one pixel on
    every side, its outline half a pixel further in so a 1-pixel line stays crisp. */
struct PillShape
{
    explicit PillShape (juce::Rectangle<int> bounds);

    /** The face's outline, which also casts the control's shadow. */
    juce::Path path() const;

    void fill (juce::Graphics& g, juce::Colour colour) const;

    void drawOutline (juce::Graphics& g, juce::Colour colour, float thickness) const;

    juce::Rectangle<float> face;
    juce::Rectangle<float> outline;
    float radius;
};
} // namespace kelm::gui
