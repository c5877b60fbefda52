#pragma once

#include "BottomBar.h"
#include "HeaderBar.h"
#include "LookAndFeel.h"
#include "PresetPanel.h"
#include "Theme.h"
#include "TooltipLayer.h"
#include "kelm_Typography.h"

#include "core/ProcessorBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace kelm::gui
{
/** The frame of every editor of the family: header and bottom bar, the preset panel, tooltips,
    the bypass dimming, a resize grip and a UI scale remembered per plug-in. A plug-in editor
    places its controls once, in logical coordinates, in `content`; resizing only scales the
    root component that holds everything, so nothing is ever laid out twice. */
class EditorShell : public juce::AudioProcessorEditor
{
public:
    /** Keeps the freeze watchdog told that the message thread is alive. */
    class UiBeatTimer : public juce::Timer
    {
    public:
        void timerCallback() override;
    };

    /** Fires once per start, after the UI has been quiet for the interval. */
    class DebounceTimer : public juce::Timer
    {
    public:
        void timerCallback() override;

        std::function<void()> callback;
    };

    /** Dims the plug-in's controls while bypassed, without taking their clicks. */
    class Scrim : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;

        const Theme* theme = nullptr;
    };

    /** The resize grip in the window's corner, drawn in the theme and as large as the window's
        scale makes everything else. */
    class Corner : public juce::ResizableCornerComponent
    {
    public:
        Corner (juce::Component* componentToResize, juce::ComponentBoundsConstrainer* constrainer);

        void paint (juce::Graphics& g) override;

        const Theme* theme = nullptr;
    };

    EditorShell (kelm::core::ProcessorBase& processor, juce::Colour accent, int baseWidth, int baseHeight);
    ~EditorShell() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Where this plug-in's window scale is kept between sessions, for every instance. */
    juce::File uiScaleFile() const;

    void saveUiScale();

    /** Where the user's choice of the tooltips' language is kept, for every instance. */
    juce::File tooltipLanguageFile() const;

    /** The header's settings menu holds the one copy, which it ticks. */
    TooltipLanguage getTooltipLanguage() const { return header.tooltipLanguage; }

    /** Speaks the tooltips in this language from now on and keeps the choice for the user. */
    void setTooltipLanguage (TooltipLanguage language);

    /** The English of a tooltip; empty where there is none. The frame knows its own controls',
        a plug-in's editor adds those of its controls. */
    virtual juce::String englishTooltip (const juce::String& german) const;

    /** The scale a window opens at: the chosen one where the window fits the usable area, else
        the largest offered scale below it that fits, else the smallest scale the window takes. */
    static float fittingScale (float chosen, juce::Point<int> baseSize, juce::Rectangle<int> usableArea);

protected:
    kelm::core::ProcessorBase& processor;
    Theme theme;

private:
    /** The stored editor scale, unless the scale file holds a sensible one. */
    float initialScale() const;

    /** The scale the user chose: while the window keeps the size it was fitted to the screen
        at, the one it was fitted from, so a small screen never changes what is remembered. */
    float chosenScale() const;

    juce::SharedResourcePointer<TypefaceCache> typefaces;
    LookAndFeel lookAndFeel;
    int baseWidth;
    int baseHeight;
    bool suppressLayout = false;
    float rememberedScale = 1.0f;
    float openedScale = 1.0f;
    UiBeatTimer uiBeat;
    DebounceTimer debounce;
    juce::Component root;

protected:
    juce::Component content;

private:
    Scrim scrim;
    HeaderBar header;

protected:
    BottomBar bottomBar;

private:
    PresetPanel presetPanel;
    TooltipLayer tooltipLayer;
    std::unique_ptr<Corner> corner;
    std::unique_ptr<juce::ParameterAttachment> bypassAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorShell)
};
} // namespace kelm::gui
