/*
 * A panel that shows while the device manager has no current audio device. Each change broadcast
 * from the manager re-checks its visibility. "Not now" hides it until a device has opened and been
 * lost again, and the settings button runs the callback the owner passed in. paint draws a shaded
 * rounded panel in the theme's colours with a heading and advice; resized puts the two buttons at
 * the bottom right.
 */
#include "NoAudioDeviceNotice.h"

#include "ProductInfo.h"
#include "gui/kelm_Typography.h"

namespace kelm::plugins::kelmdelay
{
namespace
{
    // paint and resized share this margin, so the text and the buttons line up.
    constexpr int padding = 18;
    constexpr int buttonHeight = 28;
    constexpr float shadeDepth = 2.0f;
    const juce::String heading ("No audio device is open");
    const juce::String advice (juce::String (kelm::product::name)
                               + " cannot hear or play anything until you choose\n"
                                 "an input and an output in Options > Audio/MIDI Settings...");
} // namespace

NoAudioDeviceNotice::NoAudioDeviceNotice (juce::AudioDeviceManager& devicesToWatch, const kelm::gui::Theme& themeToUse,
                                          std::function<void()> openAudioSettings)
    : devices (devicesToWatch), theme (themeToUse)
{
    // Not inside the editor, so its look-and-feel is its own.
    setLookAndFeel (&lookAndFeel);
    // What opening the settings means is left to the caller.
    settingsButton.onClick = std::move (openAudioSettings);
    dismissButton.onClick = [this]
    {
        // The flag keeps the panel hidden through later broadcasts while there is still no device.
        dismissed = true;
        setVisible (false);
    };
    addAndMakeVisible (settingsButton);
    addAndMakeVisible (dismissButton);

    setSize (width, height);
    // It listens before the first check, so a change that comes just after is not missed.
    devices.addChangeListener (this);
    showWhileNoDeviceIsOpen();
}

NoAudioDeviceNotice::~NoAudioDeviceNotice()
{
    // It stops listening before it is destroyed, so the manager never calls back into a dead
    // component.
    devices.removeChangeListener (this);
    setLookAndFeel (nullptr);
}

void NoAudioDeviceNotice::paint (juce::Graphics& g)
{
    // A panel of the editor, as the preset panel is: its shade below the face, inside the bounds.
    const auto w = (float) getWidth();
    // The face is shadeDepth shorter than the component, and the shade is the same shape moved
    // down by it: at height 136 the face is 134 high and 2 px of shade show below.
    const auto h = juce::jmax ((float) getHeight() - shadeDepth, 0.0f);
    g.setColour (theme.shadowBase.withAlpha (0.35f));
    g.fillRoundedRectangle (0.0f, shadeDepth, w, h, theme.radiusLarge);
    g.setColour (theme.surface);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, theme.radiusLarge);
    g.setColour (theme.edge);
    // The half-pixel inset puts the 1 px line on pixel centres; at width 460 the outline is 459
    // wide.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), theme.radiusLarge, 1.0f);

    auto text = getLocalBounds().reduced (padding);
    g.setColour (theme.textPrimary);
    g.setFont (kelm::gui::boldDisplayFont (18.0f));
    g.drawText (heading, text.removeFromTop (24), juce::Justification::centredLeft);
    const auto body = kelm::gui::bodyFont (14.0f);
    g.setColour (theme.textSecondary);
    g.setFont (body);
    g.drawMultiLineText (advice, text.getX(), text.getY() + juce::roundToInt (body.getAscent()) + 4, text.getWidth());
}

void NoAudioDeviceNotice::resized()
{
    // At 460 by 136 the inner area spans x 18 to 442, and the button row spans y 90 to 118. The
    // settings button takes x 262 to 442, then an 8 px gap, and "Not now" takes x 164 to 254.
    auto buttons = getLocalBounds().reduced (padding).removeFromBottom (buttonHeight);
    settingsButton.setBounds (buttons.removeFromRight (180));
    buttons.removeFromRight (8);
    dismissButton.setBounds (buttons.removeFromRight (90));
}

void NoAudioDeviceNotice::changeListenerCallback (juce::ChangeBroadcaster*) { showWhileNoDeviceIsOpen(); }

void NoAudioDeviceNotice::showWhileNoDeviceIsOpen()
{
    const auto deviceOpen = devices.getCurrentAudioDevice() != nullptr;
    // A device lost after the user dismissed the notice is news again.
    if (deviceOpen)
        dismissed = false;
    // It shows only with no device open and no dismissal pending.
    setVisible (! deviceOpen && ! dismissed);
}
} // namespace kelm::plugins::kelmdelay
