#pragma once

#include "ShadowBackdrop.h"
#include "Theme.h"
#include "ValueChip.h"
#include "core/StateManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <melatonin_blur/melatonin_blur.h>

#include <memory>

namespace kelm::gui
{
/** The rotary control of a continuous parameter: a caption, a dark round body with soft
    shadows, a value arc with a pointer dot, and a value chip underneath. An invisible slider
    over the body does the mouse handling (drag, Shift for fine velocity drag, double-click or
    Alt-click for the default, wheel) and is bound to the parameter with undo. The shaded body
    is rendered once into an image at the display's pixel scale; repaints only draw that image,
    the arcs and the dot over it. Its drop shadows reach past the knob's sides, so a backdrop
    behind the knob draws them. */
class Knob : public juce::Component
{
public:
    /** A slider that handles the mouse and draws nothing: the knob draws it. */
    class SilentSlider : public juce::Slider
    {
    public:
        SilentSlider();
        void paint (juce::Graphics&) override;
    };

    /** Caps the body's diameter at 78, 60 or 46 pixels. */
    enum Size
    {
        Large = 0,
        Medium = 1,
        Small = 2
    };

    /** The cell a knob is laid out in: body, value and caption fit it at every size. */
    static constexpr int cellWidth = 96;
    static constexpr int cellHeight = 140;

    Knob (kelm::core::StateManager& state, const juce::String& paramId, const juce::String& label,
          const Theme& theme, bool bipolar, const juce::String& tooltip, Size size);
    ~Knob() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Rectangle<float> bodyCircle() const;
    bool hasBody() const;
    void renderBody (float scale);

    SilentSlider slider;
    Theme theme;
    juce::String label;
    bool bipolar;
    bool hovered = false;
    bool dragging = false;
    Size size;
    ShadowBackdrop backdrop;
    melatonin::InnerShadow innerShadow;
    kelm::core::StateManager* state;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    std::unique_ptr<ValueChip> chip;
    juce::Rectangle<int> labelBounds;
    juce::Rectangle<int> knobArea;
    juce::Image bodyImage;
    float imageScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace kelm::gui
