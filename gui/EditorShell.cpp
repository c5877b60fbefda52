/*
 * Builds the common editor frame around a processor. The header, content area, bypass scrim,
 * bottom bar, preset panel and tooltip layer all live in one root component, laid out once at the
 * base size; resized only applies a scale transform to that root. The window's scale comes from
 * the processor's state or from a per-plug-in file. On open it is lowered to fit the primary
 * display, and it is written back to the file shortly after the last resize and again on close. A
 * mouse listener on every child drives tooltips and closes the preset panel on outside clicks,
 * while a half-second timer keeps beating the freeze watchdog.
 */
#include "EditorShell.h"

#include "WindowScales.h"
#include "core/FreezeWatchdog.h"
#include "core/UserDataFolder.h"

namespace kelm::gui
{
namespace
{
constexpr int headerHeight = 56;
constexpr int bottomBarHeight = 44;
constexpr int uiBeatIntervalMs = 500;
constexpr int scaleSaveDelayMs = 600;
constexpr float minimumScale = 0.75f;
constexpr float maximumScale = 2.0f;
constexpr int cornerSize = 16;
constexpr const char* englishCode = "en";
constexpr const char* germanCode = "de";
} // namespace

void EditorShell::UiBeatTimer::timerCallback()
{
    core::FreezeWatchdog::instance().beatUi();
}

void EditorShell::DebounceTimer::timerCallback()
{
    // Stopped before the callback so each startTimer yields one call; restarting within the
    // interval, as resized does on every size step, pushes the call back.
    stopTimer();
    if (callback)
        callback();
}

void EditorShell::Scrim::paint (juce::Graphics& g)
{
    // With no theme set, nothing is painted, so the scrim stays transparent.
    if (theme != nullptr)
        g.fillAll (theme->overlay);
}

EditorShell::Corner::Corner (juce::Component* componentToResize, juce::ComponentBoundsConstrainer* constrainer)
    : juce::ResizableCornerComponent (componentToResize, constrainer)
{
}

void EditorShell::Corner::paint (juce::Graphics& g)
{
    if (theme == nullptr)
        return;

    // Drawn for a 16-pixel grip and scaled with it, as the window is.
    const auto unit = (float) getWidth() / (float) cornerSize;
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (theme->textMuted.withAlpha (0.55f));
    // Draws two parallel diagonals: i = 0 spans from 9 to 3 units off the corner, i = 1 from 5 to
    // 3; with a 24-pixel grip unit is 1.5, so the first runs from (w − 13.5, h − 4.5) to (w − 4.5,
    // h − 13.5).
    for (int i = 0; i < 2; ++i)
    {
        const auto step = 4.0f * (float) i;
        g.drawLine (w - (9.0f - step) * unit, h - 3.0f * unit, w - 3.0f * unit, h - (9.0f - step) * unit, 1.1f * unit);
    }
}

EditorShell::EditorShell (kelm::core::ProcessorBase& processorToEdit, juce::Colour accent, int width, int height)
    : juce::AudioProcessorEditor (processorToEdit),
      processor (processorToEdit),
      theme (makeTheme (accent)),
      lookAndFeel (theme),
      baseWidth (width),
      baseHeight (height),
      header (processor, theme),
      bottomBar (processor, theme),
      presetPanel (processor.getPresetManager(), theme),
      tooltipLayer (theme)
{
    // Held by the processor as well, so closing and reopening the editor does not rebuild it.
    if (processor.typefaceCacheRef == nullptr)
        processor.typefaceCacheRef = acquireTypefaces();

    // Set on the editor, so the children added below through root inherit it; the destructor
    // clears it while the lookAndFeel member still exists.
    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (root);
    root.getProperties().set ("kelmRoot", true);

    root.addAndMakeVisible (header);
    root.addAndMakeVisible (content);
    // Added after content and before the bottom bar, so it sits above the plug-in's controls but
    // below the bottom bar and only the controls are dimmed.
    root.addChildComponent (scrim);
    root.addAndMakeVisible (bottomBar);
    root.addChildComponent (presetPanel);
    root.addChildComponent (tooltipLayer);

    // Everything is placed in base coordinates; for an 800 × 500 base the content spans y 56 to
    // 456, a height of 400.
    const auto contentArea = juce::Rectangle<int> (0, headerHeight, baseWidth, baseHeight - headerHeight - bottomBarHeight);
    root.setBounds (0, 0, baseWidth, baseHeight);
    header.setBounds (0, 0, baseWidth, headerHeight);
    content.setBounds (contentArea);
    scrim.setBounds (contentArea);
    bottomBar.setBounds (0, baseHeight - bottomBarHeight, baseWidth, bottomBarHeight);
    // Centred horizontally, 290 wide, starting 145 left of the middle, just below the 56-pixel
    // header.
    presetPanel.setBounds (baseWidth / 2 - 145, 62, 290, 260);

    scrim.theme = &theme;
    // Clicks pass through to the controls underneath even while the scrim is shown.
    scrim.setInterceptsMouseClicks (false, false);
    scrim.setVisible (false);

    header.onPresetClicked = [this]
    {
        // Toggles; mouseDown leaves presses inside the header alone, so this button alone decides
        // whether the panel closes or opens.
        presetPanel.setVisible (! presetPanel.isVisible());
        presetPanel.toFront (false);
    };
    header.onHelpClicked = [this] { tooltipLayer.toggleInstant(); };
    // Only the exact text "en" after trimming selects English; any other content, including none,
    // selects German.
    header.tooltipLanguage = tooltipLanguageFile().loadFileAsString().trim() == englishCode ? TooltipLanguage::english
                                                                                          : TooltipLanguage::german;
    header.onTooltipLanguageChosen = [this] (TooltipLanguage language) { setTooltipLanguage (language); };
    header.onSizeChosen = [this] (float scale)
    {
        // Truncates to whole pixels; resized derives the transform from the new width, and
        // chosenScale reports this scale unless it matches openedScale.
        setSize ((int) ((float) baseWidth * scale), (int) ((float) baseHeight * scale));
    };
    presetPanel.onPresetChosen = [this] { presetPanel.setVisible (false); };

    if (auto* bypass = dynamic_cast<juce::RangedAudioParameter*> (processor.getBypassParameter()))
    {
        bypassAttachment = std::make_unique<juce::ParameterAttachment> (
            *bypass, [this] (float value) { scrim.setVisible (value > 0.5f); }, nullptr);
        // Brings the scrim in line with the bypass state the editor opens in.
        bypassAttachment->sendInitialUpdate();
    }

    // Listening to all descendants makes mouseEnter fire for each hovered child, with that child
    // as eventComponent.
    addMouseListener (this, true);

    rememberedScale = initialScale();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // Without a primary display the remembered scale is used as is; otherwise it may be lowered so
    // the window fits that display's usable area.
    openedScale = display != nullptr ? fittingScale (rememberedScale, { baseWidth, baseHeight }, display->userArea)
                                     : rememberedScale;
    const auto scale = openedScale;

    // setResizable and setResizeLimits may resize the window; suppressing layout keeps resized
    // from storing a scale or starting the save timer for that interim size.
    suppressLayout = true;
    setResizable (true, false);
    setResizeLimits ((int) ((float) baseWidth * minimumScale), (int) ((float) baseHeight * minimumScale),
                     baseWidth * 2, baseHeight * 2);
    // With a fixed ratio the x and y scales stay equal, which the width-only scale in resized and
    // chosenScale relies on.
    getConstrainer()->setFixedAspectRatio ((double) baseWidth / (double) baseHeight);

    // Created after the constrainer is configured, so the grip obeys the same limits and ratio.
    corner = std::make_unique<Corner> (this, getConstrainer());
    corner->theme = &theme;
    addAndMakeVisible (*corner);
    suppressLayout = false;

    // The resize limits may already have given the window this size, and setSize lays out
    // only on a change.
    const auto initialWidth = juce::roundToInt ((float) baseWidth * scale);
    const auto initialHeight = juce::roundToInt ((float) baseHeight * scale);
    const auto unchanged = getWidth() == initialWidth && getHeight() == initialHeight;
    setSize (initialWidth, initialHeight);
    if (unchanged)
        resized();

    core::FreezeWatchdog::instance().editorOpened();
    uiBeat.startTimer (uiBeatIntervalMs);
    // Assigned after the first layout; the timer that layout started fires on the message thread
    // after 600 ms, by which time the callback is in place.
    debounce.callback = [this] { saveUiScale(); };
}

EditorShell::~EditorShell()
{
    // Timers stop first so neither fires during teardown; the scale is then saved at once instead
    // of waiting for the debounce.
    uiBeat.stopTimer();
    debounce.stopTimer();
    core::FreezeWatchdog::instance().editorClosed();
    saveUiScale();
    setLookAndFeel (nullptr);
    // The attachment's callback touches the scrim, so it is dropped before the members are
    // destroyed.
    bypassAttachment.reset();
    corner.reset();
}

float EditorShell::initialScale() const
{
    // Starts from the processor's stored scale, clamped to 0.75–2.0.
    auto scale = juce::jlimit (minimumScale, maximumScale, processor.getStateManager().editorScale.load());

    const auto file = uiScaleFile();
    if (file.existsAsFile())
    {
        const auto remembered = (float) file.loadFileAsString().getDoubleValue();
        // Slightly wider than the clamp range, to accept values rounded on save; text that is not
        // a number reads as 0 and is ignored.
        if (remembered >= 0.74f && remembered <= 2.01f)
            scale = juce::jlimit (minimumScale, maximumScale, remembered);
    }
    return scale;
}

float EditorShell::fittingScale (float chosen, juce::Point<int> baseSize, juce::Rectangle<int> usableArea)
{
    // Compares rounded pixel sizes, as the constructor rounds when it sets the initial size.
    const auto fits = [&] (float scale)
    {
        return juce::roundToInt ((float) baseSize.x * scale) <= usableArea.getWidth()
               && juce::roundToInt ((float) baseSize.y * scale) <= usableArea.getHeight();
    };
    if (fits (chosen))
        return chosen;
    // Walks offeredScales from last to first and takes the first entry below chosen that fits; if
    // none fits, minimumScale is returned without checking it.
    for (auto offered = offeredScales.rbegin(); offered != offeredScales.rend(); ++offered)
        if (*offered < chosen && fits (*offered))
            return *offered;
    return minimumScale;
}

float EditorShell::chosenScale() const
{
    const auto scale = (float) getWidth() / (float) baseWidth;
    // Example: remembered 1.5 on a screen that fits only 1.25 opens at 1.25; while the width still
    // gives 1.25 this returns 1.5, so saving keeps the user's choice. The 0.001 tolerance absorbs
    // pixel rounding.
    return std::abs (scale - openedScale) < 0.001f ? rememberedScale : scale;
}

juce::File EditorShell::uiScaleFile() const
{
    // One folder per plug-in name under the user data folder, shared by every instance of that
    // plug-in.
    return core::userDataFolder().getChildFile (processor.getName()).getChildFile ("ui-scale.txt");
}

juce::File EditorShell::tooltipLanguageFile() const
{
    return uiScaleFile().getSiblingFile ("tooltips.txt");
}

void EditorShell::setTooltipLanguage (TooltipLanguage language)
{
    header.tooltipLanguage = language;
    const auto file = tooltipLanguageFile();
    // The folder may not exist yet on first use.
    file.getParentDirectory().createDirectory();
    file.replaceWithText (language == TooltipLanguage::english ? englishCode : germanCode);
}

juce::String EditorShell::englishTooltip (const juce::String& german) const
{
    return BottomBar::englishTooltip (german);
}

void EditorShell::saveUiScale()
{
    // Before the window has a width, chosenScale would come out as 0, so nothing is written.
    if (getWidth() <= 0)
        return;

    const auto file = uiScaleFile();
    file.getParentDirectory().createDirectory();
    // Written with four decimal places and no exponent, as initialScale parses it back.
    file.replaceWithText (juce::String (chosenScale(), 4, false));
}

void EditorShell::paint (juce::Graphics& g)
{
    g.fillAll (theme.windowBackground);
}

void EditorShell::resized()
{
    // Skipped during the constructor's setup and for an empty window, where the scale would be
    // zero or undefined.
    if (suppressLayout || getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto scale = (float) getWidth() / (float) baseWidth;
    // Only root is transformed; its children keep their base-size bounds, so nothing is laid out
    // again.
    root.setTransform (juce::AffineTransform::scale (scale, (float) getHeight() / (float) baseHeight));

    // The processor's copy updates on every step, while the file write waits until resizing has
    // paused for 600 ms.
    processor.getStateManager().editorScale.store (chosenScale());
    debounce.startTimer (scaleSaveDelayMs);

    // Not a child of the scaled root: it must follow the pointer in the window's own pixels.
    if (corner != nullptr)
    {
        // At scale 1.5 the grip is 24 pixels and the inset 27, leaving a 3-pixel margin to the
        // window's right and bottom edges.
        const auto size = juce::roundToInt ((float) cornerSize * scale);
        const auto inset = juce::roundToInt ((float) (cornerSize + 2) * scale);
        corner->setBounds (getWidth() - inset, getHeight() - inset, size, size);
    }
}

void EditorShell::mouseEnter (const juce::MouseEvent& event)
{
    auto* component = event.eventComponent;
    if (component == nullptr)
        return;

    // The hovered component's own text wins; only when it is empty is the direct parent asked, one
    // level up and no further.
    auto text = component->getProperties()["kelmTooltip"].toString();
    // The inner parts of a control, such as a knob's slider, speak for it.
    if (auto* parent = component->getParentComponent(); text.isEmpty() && parent != nullptr)
        text = parent->getProperties()["kelmTooltip"].toString();

    // Where no English entry exists, the German text is kept.
    if (getTooltipLanguage() == TooltipLanguage::english)
        if (const auto english = englishTooltip (text); english.isNotEmpty())
            text = english;

    // An empty text hides any tooltip left over from the previous component.
    if (text.isNotEmpty())
        tooltipLayer.requestTooltip (*component, text);
    else
        tooltipLayer.hideSoon();
}

void EditorShell::mouseExit (const juce::MouseEvent&)
{
    tooltipLayer.hideSoon();
}

void EditorShell::mouseDown (const juce::MouseEvent& event)
{
    // Any press hides the tooltip, whether or not the panel is open.
    tooltipLayer.hideSoon();

    auto* component = event.eventComponent;
    if (! presetPanel.isVisible() || component == nullptr)
        return;

    const auto inside = [component] (juce::Component& area)
    { return component == &area || area.isParentOf (component); };
    // Presses in the header are left alone; otherwise a press on the preset button would close the
    // panel here and its click would open it again.
    if (! inside (presetPanel) && ! inside (header))
        presetPanel.setVisible (false);
}
} // namespace kelm::gui
