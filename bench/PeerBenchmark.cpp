// CPU time per stereo frame of KelmDelay's VST3 module, hosted through JUCE as kelmhost hosts it,
// next to Calf Vintage Delay, hosted through lilv, in one process: both at their defaults, fed
// the same noise at 48 kHz, in 64- and 512-frame blocks. Usage: kelm_peer_bench [rounds]
#include "Lv2Plugin.h"
#include "hosting/HostedPlugin.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <time.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr const char* peerUri = "http://calf.sourceforge.net/plugins/VintageDelay";

double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

/** Nanoseconds per frame of one round: two seconds of audio, block by block. */
double timeRound (const std::function<void (int block)>& processBlock, int blockSize)
{
    const auto blocks = (int) (2.0 * sampleRate) / blockSize;
    const auto start = threadSeconds();
    for (int block = 0; block < blocks; ++block)
        processBlock (block);
    return (threadSeconds() - start) * 1.0e9 / (blocks * blockSize);
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto rounds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 21;

    // Ten seconds of noise, read block after block, so neither plug-in sees the same block twice.
    juce::AudioBuffer<float> noise (2, (int) (10 * sampleRate));
    juce::Random random (1);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (channel, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    std::printf ("%-6s %-14s %-14s %s\n", "block", "Kelm ns/frame", "Calf ns/frame", "ratio");
    for (const auto blockSize : { 64, 512 })
    {
        kelm::hosting::HostedPlugin kelm (juce::File (KELM_DELAY_BUNDLE), sampleRate, blockSize);
        kelm.setChannels (2);
        auto& kelmInstance = kelm.getInstance();
        kelmInstance.prepareToPlay (sampleRate, blockSize);
        kelm::bench::Lv2Plugin calf (peerUri, sampleRate, blockSize);

        juce::AudioBuffer<float> work (2, blockSize);
        juce::MidiBuffer midi;
        const auto fill = [&] (int block) {
            const auto start = (block * blockSize) % (noise.getNumSamples() - blockSize);
            for (int channel = 0; channel < 2; ++channel)
                work.copyFrom (channel, 0, noise, channel, start, blockSize);
        };
        const auto runKelm = [&] (int block) {
            fill (block);
            kelmInstance.processBlock (work, midi);
        };
        const auto runCalf = [&] (int block) {
            fill (block);
            calf.process (work.getWritePointer (0), work.getWritePointer (1), blockSize);
        };

        // Warm-up fills both plug-ins' lines; the rounds then alternate, so load changes hit both.
        timeRound (runKelm, blockSize);
        timeRound (runCalf, blockSize);
        std::vector<double> kelmTimes, calfTimes;
        for (int round = 0; round < rounds; ++round)
        {
            kelmTimes.push_back (timeRound (runKelm, blockSize));
            calfTimes.push_back (timeRound (runCalf, blockSize));
        }
        const auto kelmNs = median (kelmTimes), calfNs = median (calfTimes);
        std::printf ("%-6d %-14.1f %-14.1f %.2f\n", blockSize, kelmNs, calfNs, kelmNs / calfNs);

        if (blockSize == 64)
        {
            std::printf ("  Calf Vintage Delay controls at their defaults:");
            for (const auto& [symbol, value] : calf.describeControls())
                std::printf (" %s=%g", symbol.c_str(), value);
            std::printf ("\n");
        }
    }
    return 0;
}
