/*
 * Synthesises a short stereo phrase entirely in code. create sizes a buffer for sixteen eighth
 * notes plus a ring-out tail. It mixes in six plucked notes, then a kick, snare and hat in each
 * bar, and scales the peak to a fixed level. The helper functions each return a mono sound, and
 * place mixes it in at a sample offset and pan. One seeded Random is drawn from in a fixed call
 * order, so the same rate and tempo give the same samples.
 */
#include "DemoPhrase.h"

#include <cmath>
#include <vector>

namespace kelm::hosting
{
namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    constexpr int eighthsPerBar = 8;
    constexpr int numBars = 2;
    // Time left after the last eighth so the final notes can decay instead of being cut off.
    constexpr double ringSeconds = 1.5;
    constexpr float peakLevel = 0.5f;

    /** Mixes a mono sound into the stereo buffer at a start sample and a pan from 0 (left) to 1 (right). */
    void place (juce::AudioBuffer<float>& buffer, const std::vector<float>& sound, int start, float pan)
    {
        // Equal-power pan: 0.5 gives cos(π/4) = sin(π/4) ≈ 0.707 on each side, and 0 gives 1 left
        // and 0 right.
        const auto gainLeft = std::cos (pan * juce::MathConstants<float>::halfPi);
        const auto gainRight = std::sin (pan * juce::MathConstants<float>::halfPi);
        // Clipped so a sound that runs past the buffer's end is cut rather than written out of
        // range.
        const auto length = std::min ((int) sound.size(), buffer.getNumSamples() - start);
        for (int i = 0; i < length; ++i)
        {
            buffer.addSample (0, start + i, gainLeft * sound[(size_t) i]);
            buffer.addSample (1, start + i, gainRight * sound[(size_t) i]);
        }
    }

    /** Karplus-Strong: a burst of noise circulating in a string-length delay that averages as it goes. */
    std::vector<float> pluck (double sampleRate, double frequency, juce::Random& random)
    {
        // The delay length in samples sets the pitch. For example, 48000 / 220 ≈ 218.2 rounds to
        // 218. The floor of 2 keeps "next" distinct from "here".
        const auto period = std::max (2, (int) std::lround (sampleRate / frequency));
        std::vector<float> string ((size_t) period);
        for (auto& sample : string)
            sample = random.nextFloat() * 2.0f - 1.0f;

        // Every note lasts 1.2 s, whatever its pitch.
        std::vector<float> sound ((size_t) (sampleRate * 1.2));
        for (size_t i = 0; i < sound.size(); ++i)
        {
            const auto here = i % (size_t) period;
            const auto next = (i + 1) % (size_t) period;
            sound[i] = string[here];
            // Averaging neighbours low-passes the loop on each pass. The factor just under 0.5
            // makes the energy fall too, so the tone dulls and fades.
            string[here] = 0.498f * (string[here] + string[next]);
        }
        return sound;
    }

    /** A sine that falls from 150 Hz to 45 Hz with a short decay. */
    std::vector<float> kick (double sampleRate)
    {
        std::vector<float> sound ((size_t) (sampleRate * 0.4));
        double phase = 0.0;
        for (size_t i = 0; i < sound.size(); ++i)
        {
            const auto t = (double) i / sampleRate;
            // Phase is accumulated rather than computed as sin(2πft), so the gliding frequency
            // stays continuous. The frequency is 150 Hz at t = 0 and about 45 + 105·e⁻¹ ≈ 83.6 Hz
            // at 30 ms.
            phase += twoPi * (45.0 + 105.0 * std::exp (-t / 0.03)) / sampleRate;
            sound[i] = (float) (std::sin (phase) * std::exp (-t / 0.12));
        }
        return sound;
    }

    /** Noise with a quick decay, brightened by a first difference for a hat, or with a low
        body tone for a snare. */
    std::vector<float> noiseHit (double sampleRate, double decaySeconds, double bodyHz, bool bright,
                                 juce::Random& random)
    {
        // Six decay time constants long, where the envelope has fallen to e⁻⁶ ≈ 0.0025. The hat's
        // 0.02 s at 48 kHz gives 5760 samples.
        std::vector<float> sound ((size_t) (sampleRate * decaySeconds * 6.0));
        float previous = 0.0f;
        for (size_t i = 0; i < sound.size(); ++i)
        {
            const auto t = (double) i / sampleRate;
            const auto noise = random.nextFloat() * 2.0f - 1.0f;
            // The first difference tilts the noise towards high frequencies; the snare keeps plain
            // noise at 0.6.
            const auto colour = bright ? 0.5f * (noise - previous) : 0.6f * noise;
            previous = noise;
            // The body tone has its own 50 ms decay; a bodyHz of 0 turns it off, as for the hat.
            const auto body = bodyHz > 0.0 ? 0.5 * std::sin (twoPi * bodyHz * t) * std::exp (-t / 0.05) : 0.0;
            sound[i] = (float) ((colour + body) * std::exp (-t / decaySeconds));
        }
        return sound;
    }
} // namespace

juce::AudioBuffer<float> DemoPhrase::create (double sampleRate, double bpm)
{
    // An eighth is half a beat, so 30 / bpm seconds. At 120 bpm and 48 kHz that is 12000 samples,
    // and the buffer is 16 × 12000 + 72000 = 264000 samples.
    const auto samplesPerEighth = sampleRate * 30.0 / bpm;
    const auto numEighths = eighthsPerBar * numBars;
    juce::AudioBuffer<float> buffer (2, (int) (samplesPerEighth * numEighths + sampleRate * ringSeconds));
    buffer.clear();

    // A fixed seed, and every helper draws from this one generator in order. Reordering or adding
    // calls changes every later sample.
    juce::Random random (20240611);
    // Rounds each eighth to the nearest sample, so fractional eighth lengths do not drift.
    const auto at = [samplesPerEighth] (int eighth) { return (int) std::lround (eighth * samplesPerEighth); };

    // A minor pentatonic figure, answered an octave up in the second bar.
    struct Note
    {
        int eighth;
        double frequency;
        float pan;
    };
    for (const auto& note : { Note { 0, 220.0, 0.35f }, Note { 3, 261.63, 0.6f }, Note { 6, 329.63, 0.4f },
                              Note { 8, 392.0, 0.65f }, Note { 11, 440.0, 0.35f }, Note { 13, 523.25, 0.6f } })
        place (buffer, pluck (sampleRate, note.frequency, random), at (note.eighth), note.pan);

    for (int bar = 0; bar < numBars; ++bar)
    {
        const auto barStart = bar * eighthsPerBar;
        // Each bar puts the kick on eighth 0, the hat on eighth 2 and the snare on eighth 4, all
        // near the centre.
        place (buffer, kick (sampleRate), at (barStart), 0.5f);
        place (buffer, noiseHit (sampleRate, 0.09, 190.0, false, random), at (barStart + 4), 0.5f);
        place (buffer, noiseHit (sampleRate, 0.02, 0.0, true, random), at (barStart + 2), 0.7f);
    }

    // The magnitude covers both channels. A silent buffer is skipped so the gain never divides by
    // zero.
    if (const auto peak = buffer.getMagnitude (0, buffer.getNumSamples()); peak > 0.0f)
        buffer.applyGain (peakLevel / peak);
    return buffer;
}
} // namespace kelm::hosting
