// How long restoring a state block or loading a preset file takes for the inputs that cost the
// most: the fuzz corpus plus hand-made worst cases. Each benchmark reports its slowest input.
#include "RegisteredBenchmarks.h"
#include "core/PresetManager.h"
#include "core/ValueTreeReader.h"
#include "plugins/delay/processor/Processor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
using kelm::core::PresetManager;
using kelm::core::ValueTreeReader;

// A named byte block: a corpus file or a hand-made case, fed as it is to the restore or the load.
struct Input
{
    juce::String name;
    juce::MemoryBlock bytes;
};

// A fixed seed gives the same bytes on every run, so the random inputs can be compared from one
// run to the next.
juce::MemoryBlock randomBytes (size_t size, juce::int64 seed)
{
    juce::Random random (seed);
    juce::MemoryBlock block (size);
    for (size_t i = 0; i < size; ++i)
        block[i] = static_cast<char> (random.nextInt (256));
    return block;
}

// Returns whatever write puts into a fresh memory stream, so each hand-made case is written as
// stream calls.
juce::MemoryBlock streamOf (const std::function<void (juce::MemoryOutputStream&)>& write)
{
    juce::MemoryOutputStream stream;
    write (stream);
    return stream.getMemoryBlock();
}

// Reads every file directly inside the named folder of the fuzz corpus, without descending into
// subfolders; a folder holding no files gives no inputs.
std::vector<Input> corpus (const char* folder)
{
    std::vector<Input> inputs;
    for (const auto& file : juce::File (KELM_FUZZ_CORPUS).getChildFile (folder).findChildFiles (juce::File::findFiles, false))
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        inputs.push_back ({ file.getFileName(), bytes });
    }
    return inputs;
}

std::vector<Input> stateInputs()
{
    auto inputs = corpus ("state");
    // 64 random blocks of 449 bytes each, seeded 0 to 63 and named after their seed.
    for (int seed = 0; seed < 64; ++seed)
        inputs.push_back ({ "random 449 bytes #" + juce::String (seed), randomBytes (449, seed) });
    // 4 << 20 is 4194304 bytes.
    inputs.push_back ({ "random 4 MB", randomBytes (4 << 20, 1) });
    // Declares counts of 0x7fffffff, the largest the compressed int holds, with only a few bytes
    // of data behind them.
    inputs.push_back ({ "huge counts", streamOf ([] (auto& s) {
                            s.writeString ("PARAMS");
                            s.writeCompressedInt (0x7fffffff);
                            s.writeString ("a");
                            s.writeCompressedInt (2);
                            s.writeByte (7);
                            s.writeCompressedInt (0x7fffffff);
                        }) });
    inputs.push_back ({ "distinct property names up to the limit", streamOf ([] (auto& s) {
                            s.writeString ("PARAMS");
                            // One fewer than ValueTreeReader::maxItems distinct property names,
                            // each followed by a 0.
                            s.writeCompressedInt (ValueTreeReader::maxItems - 1);
                            for (int i = 0; i < ValueTreeReader::maxItems - 1; ++i)
                            {
                                s.writeString ("property" + juce::String (i));
                                s.writeCompressedInt (0);
                            }
                            s.writeCompressedInt (0);
                        }) });
    // Repeats the same three fields until the stream reaches 4u << 20 = 4194304 bytes, so the
    // nesting grows with every repeat.
    inputs.push_back ({ "4 MB of nesting", streamOf ([] (auto& s) {
                            while (s.getDataSize() < (4u << 20))
                            {
                                s.writeString ("PARAMS");
                                s.writeCompressedInt (0);
                                s.writeCompressedInt (1);
                            }
                        }) });
    return inputs;
}

std::vector<Input> presetInputs()
{
    auto inputs = corpus ("preset");
    const auto text = [] (const juce::String& s) { return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8()); };
    // Random bytes of exactly PresetManager::maxFileBytes.
    inputs.push_back ({ "random, as large as allowed", randomBytes (PresetManager::maxFileBytes, 1) });
    // (4 << 20) / 3 = 1398101 copies of "<a>", 4194303 bytes of opening tags that are never
    // closed.
    inputs.push_back ({ "4 MB file", text (juce::String::repeatedString ("<a>", (4 << 20) / 3)) });
    // maxTags - 2 PARAM elements inside a single PARAMS element.
    inputs.push_back ({ "tags up to the limit",
                        text ("<PARAMS>" + juce::String::repeatedString ("<PARAM id=\"mix\" value=\"1\"/>", PresetManager::maxTags - 2)
                              + "</PARAMS>") });
    juce::String attributes ("<PARAMS ");
    // Appends a0='' a1='' and so on until the text is no more than 16 characters short of
    // maxFileBytes; the characters are ASCII, so the length equals the byte count.
    for (int i = 0; attributes.length() < static_cast<int> (PresetManager::maxFileBytes) - 16; ++i)
        attributes << "a" << i << "='' ";
    inputs.push_back ({ "distinct attribute names filling the file", text (attributes + "/>") });
    return inputs;
}

/** Runs every input once per iteration and reports the slowest one. */
void runOverInputs (benchmark::State& state, const std::vector<Input>& inputs,
                    const std::function<void (size_t index)>& apply)
{
    // Kept across all iterations, not reset between them, so the label names the single slowest
    // call of the whole run.
    double slowestSeconds = 0.0;
    juce::String slowestName;
    for (auto _ : state)
    {
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            // Each input is timed on its own with steady_clock; the benchmark's own timing covers
            // the whole sweep over the inputs.
            const auto start = std::chrono::steady_clock::now();
            apply (i);
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            if (elapsed.count() > slowestSeconds)
            {
                slowestSeconds = elapsed.count();
                slowestName = inputs[i].name;
            }
        }
    }
    // Set after the loop, from the figures collected over every iteration.
    state.counters["inputs"] = static_cast<double> (inputs.size());
    state.counters["slowest_ms"] = slowestSeconds * 1000.0;
    state.SetLabel (("slowest: " + slowestName).toStdString());
}

void restoreState (benchmark::State& state)
{
    // One processor restores every input in turn, so each restore starts from whatever state the
    // input before it left behind.
    kelm::plugins::kelmdelay::Processor processor;
    const auto inputs = stateInputs();
    runOverInputs (state, inputs, [&] (size_t i) {
        processor.setStateInformation (inputs[i].bytes.getData(), static_cast<int> (inputs[i].bytes.getSize()));
    });
}

void loadPreset (benchmark::State& state)
{
    // A temporary folder that does not exist yet, set as XDG_CONFIG_HOME before the processor is
    // created and deleted recursively at the end.
    const auto configHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("kelm-bench-", "", false);
    setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);
    {
        kelm::plugins::kelmdelay::Processor processor;
        auto& presets = processor.getPresetManager();
        // The preset folder under the new config home does not exist until it is created here.
        presets.getPresetDirectory().createDirectory();

        // Files are written once up front, so the figures are reading and applying only.
        const auto inputs = presetInputs();
        const auto presetName = [] (size_t i) { return "input " + juce::String (i); };
        // Input i goes to a file named "input i" with the preset extension, the name loadPreset is
        // given below.
        for (size_t i = 0; i < inputs.size(); ++i)
            presets.getPresetDirectory()
                .getChildFile (presetName (i) + PresetManager::fileExtension)
                .replaceWithData (inputs[i].bytes.getData(), inputs[i].bytes.getSize());

        runOverInputs (state, inputs, [&] (size_t i) { presets.loadPreset (presetName (i)); });
    }
    // Runs after the block above has destroyed the processor, then removes the folder with every
    // preset file written into it.
    configHome.deleteRecursively();
}
} // namespace

BENCHMARK (restoreState)->Unit (benchmark::kMillisecond);
BENCHMARK (loadPreset)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    return kelm::bench::runRegisteredBenchmarks (argc, argv);
}
