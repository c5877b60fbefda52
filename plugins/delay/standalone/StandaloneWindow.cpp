#include "StandaloneWindow.h"

#include "ProductInfo.h"

namespace kelm::plugins::kelmdelay
{
StandaloneWindow::StandaloneWindow (juce::PropertySet& settings)
    : juce::StandaloneFilterWindow (kelm::product::name,
                                    juce::LookAndFeel::getDefaultLookAndFeel().findColour (
                                        juce::ResizableWindow::backgroundColourId),
                                    &settings, false),
      notice (getDeviceManager(), [this] { pluginHolder->showAudioSettingsDialog(); })
{
    // Stays in front of the content, which "Reset to default state" creates anew.
    notice.setAlwaysOnTop (true);
    juce::Component::addChildComponent (notice);
    resized();
}

void StandaloneWindow::resized()
{
    juce::StandaloneFilterWindow::resized();

    if (auto* content = getContentComponent())
        notice.setBounds (juce::Rectangle<int> (NoAudioDeviceNotice::width, NoAudioDeviceNotice::height)
                              .withCentre (content->getBounds().getCentre())
                              .constrainedWithin (content->getBounds()));
}
} // namespace kelm::plugins::kelmdelay
