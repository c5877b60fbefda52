#pragma once

#include "ResourceImage.h"
#include "RoundToggle.h"
#include "Theme.h"
#include "ValueChip.h"

#include "core/ProcessorBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace kelm::gui
{
/** The strip at the bottom of every editor: the bypass toggle (and a delta toggle for plug-ins
    that have one), the maker's logo with credit and version, an optional component of the
    plug-in editor in the middle and, on the right, labelled value chips that it registers. */
class BottomBar : public juce::Component
{
public:
    /** A registered chip with its caption and where both were last laid out. */
    struct ChipEntry
    {
        juce::String label;
        std::unique_ptr<ValueChip> chip;
        juce::Rectangle<int> chipBounds;
        juce::Rectangle<int> labelBounds;
    };

    BottomBar (kelm::core::ProcessorBase& processor, const Theme& theme);
    ~BottomBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Adds a chip for the parameter right of those already added; nothing if the parameter
        tree lacks the ID. */
    void addChip (const juce::String& label, const juce::String& parameterId, const juce::String& tooltip);

    /** The English of the bar's own tooltips (bypass, delta); empty for any other text. */
    static juce::String englishTooltip (const juce::String& german);

    /** The bypass switch's tooltip, which the bar's own switch shows. */
    static juce::String bypassTooltip();

    /** Shows a component of the caller's in the middle, `preferredWidth` wide (0 or less: automatic).
        The caller keeps it alive as long as the bar. */
    void setCentre (juce::Component* component, int preferredWidth);

private:
    void paintCredit (juce::Graphics& g, int textX, bool logoDrawn);

    kelm::core::ProcessorBase& processor;
    const Theme theme;
    std::unique_ptr<RoundToggle> bypassToggle;
    std::unique_ptr<RoundToggle> deltaToggle;
    std::vector<std::unique_ptr<ChipEntry>> chips;
    juce::Component* centre = nullptr;
    int centreWidth = 0;
    ResourceImage logo { "kelmlogo_png" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BottomBar)
};
} // namespace kelm::gui
