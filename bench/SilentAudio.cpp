/*
 * Runs processBlock on a cleared two-channel, 512-frame buffer every 10 ms from its own thread
 * until destroyed.
 */
#include "SilentAudio.h"

#include <chrono>

SilentAudio::SilentAudio (juce::AudioProcessor& processor)
    : thread ([this, &processor] {
          juce::AudioBuffer<float> block (2, 512);
          juce::MidiBuffer midi;
          while (! stop)
          {
              block.clear();
              processor.processBlock (block, midi);
              std::this_thread::sleep_for (std::chrono::milliseconds (10));
          }
      })
{
}

SilentAudio::~SilentAudio()
{
    // Set before join, or the loop never ends.
    stop = true;
    thread.join();
}
