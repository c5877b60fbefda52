#include "hosting/LenientXErrors.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// JUCE's parameter trees and timers need the message manager to exist.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    kelm::hosting::installLenientXErrorHandler();
    return RUN_ALL_TESTS();
}
