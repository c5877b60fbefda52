#include "NoAudioDeviceNotice.h"

#include "ProductInfo.h"

namespace kelm::plugins::kelmdelay
{
namespace
{
    constexpr int padding = 18;
    constexpr int buttonHeight = 28;
    constexpr float cornerRadius = 8.0f;
    const juce::String heading ("No audio device is open");
    const juce::String advice (juce::String (kelm::product::name)
                               + " cannot hear or play anything until you choose\n"
                                 "an input and an output in Options > Audio/MIDI Settings...");
} // namespace

NoAudioDeviceNotice::NoAudioDeviceNotice (juce::AudioDeviceManager& devicesToWatch,
                                          std::function<void()> openAudioSettings)
    : devices (devicesToWatch)
{
    settingsButton.onClick = std::move (openAudioSettings);
    dismissButton.onClick = [this]
    {
        dismissed = true;
        setVisible (false);
    };
    addAndMakeVisible (settingsButton);
    addAndMakeVisible (dismissButton);

    setSize (width, height);
    devices.addChangeListener (this);
    showWhileNoDeviceIsOpen();
}

NoAudioDeviceNotice::~NoAudioDeviceNotice() { devices.removeChangeListener (this); }

void NoAudioDeviceNotice::paint (juce::Graphics& g)
{
    // In the colours of the window's title bar and menus, which this belongs to, not the editor.
    const auto card = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRoundedRectangle (card, cornerRadius);
    g.setColour (findColour (juce::TextButton::buttonColourId).brighter (0.4f));
    g.drawRoundedRectangle (card, cornerRadius, 1.0f);

    auto text = getLocalBounds().reduced (padding);
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (juce::Font (18.0f, juce::Font::bold));
    g.drawText (heading, text.removeFromTop (24), juce::Justification::centredLeft);
    const juce::Font body (15.0f);
    g.setFont (body);
    g.drawMultiLineText (advice, text.getX(), text.getY() + juce::roundToInt (body.getAscent()) + 4, text.getWidth());
}

void NoAudioDeviceNotice::resized()
{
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
    setVisible (! deviceOpen && ! dismissed);
}
} // namespace kelm::plugins::kelmdelay
