#include <juce_events/juce_events.h>

// X servers without a window manager report harmless errors that would end the process.
#ifdef __linux__
 #include "hosting/LenientXErrors.h"
#endif

#include <gtest/gtest.h>

// JUCE's parameter trees and timers need the message manager to exist.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
#ifdef __linux__
    kelm::hosting::installLenientXErrorHandler();
#endif
    return RUN_ALL_TESTS();
}
