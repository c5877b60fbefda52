#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

/** Silence through a prepared processor on a thread of its own, a 512-frame block every 10 ms,
    as a host plays an empty track. */
class SilentAudio
{
public:
    explicit SilentAudio (juce::AudioProcessor& processor);
    ~SilentAudio();

private:
    std::atomic<bool> stop { false };
    std::thread thread;
};
