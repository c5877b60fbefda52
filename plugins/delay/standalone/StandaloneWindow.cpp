/*
 * JUCE's standalone filter window with a NoAudioDeviceNotice added as an always-on-top child over
 * its content. Each resize re-centres the notice over the content and scales it by the editor
 * scale stored in the processor's state.
 */
#include "StandaloneWindow.h"

#include "ProductInfo.h"
#include "core/ProcessorBase.h"
#include "plugins/delay/editor/Editor.h"

namespace kelm::plugins::kelmdelay
{
StandaloneWindow::StandaloneWindow (juce::PropertySet& settings)
    : juce::StandaloneFilterWindow (kelm::product::name,
                                    juce::LookAndFeel::getDefaultLookAndFeel().findColour (
                                        juce::ResizableWindow::backgroundColourId),
                                    &settings, false),
      notice (getDeviceManager(), kelm::gui::makeTheme (Editor::accent()),
              [this] { pluginHolder->showAudioSettingsDialog(); })
{
    // Stays in front of the content, which "Reset to default state" creates anew.
    notice.setAlwaysOnTop (true);
    // Added hidden; from here the notice decides its own visibility.
    juce::Component::addChildComponent (notice);
    // Lays the notice out once, for content that already exists at construction.
    resized();
}

void StandaloneWindow::resized()
{
    // The base lays out the content first, so its bounds are current below.
    juce::StandaloneFilterWindow::resized();

    auto* content = getContentComponent();
    if (content == nullptr)
        return;

    // The notice grows with the editor, whose shell keeps its scale in the processor's state.
    auto* processor = dynamic_cast<core::ProcessorBase*> (getAudioProcessor());
    // The scale is kept at 0.1 or more so the division below stays finite; a processor that is not
    // a ProcessorBase gets 1.
    const auto scale = processor != nullptr ? juce::jmax (0.1f, processor->getStateManager().editorScale.load()) : 1.0f;
    // The area is in the notice's unscaled units: a 920 by 600 content at scale 2 gives 460 by
    // 300. The notice is centred there, and the transform then doubles it.
    const auto area = content->getBounds().toFloat() / scale;
    notice.setTransform (juce::AffineTransform::scale (scale));
    notice.setBounds (juce::Rectangle<int> (NoAudioDeviceNotice::width, NoAudioDeviceNotice::height)
                          .withCentre (area.getCentre().roundToInt())
                          .constrainedWithin (area.toNearestInt()));
}
} // namespace kelm::plugins::kelmdelay
