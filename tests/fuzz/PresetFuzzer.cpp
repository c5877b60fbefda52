// libFuzzer target: any bytes as a user preset file, loaded through the preset manager.
#include "plugins/delay/processor/Processor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
constexpr const char* presetName = "Fuzzed";

struct Harness
{
    Harness()
    {
        // Keep the user's own presets out of reach. The folder exists before the clean-up is
        // registered, so it is still there when the clean-up runs.
        setenv ("XDG_CONFIG_HOME", configHome().getFullPathName().toRawUTF8(), 1);
        std::atexit ([] { configHome().deleteRecursively(); });
        presetFile = processor.getPresetManager().getPresetDirectory().getChildFile (
            juce::String (presetName) + kelm::core::PresetManager::fileExtension);
        presetFile.getParentDirectory().createDirectory();
        processor.getBypassParameter()->setValueNotifyingHost (1.0f);
    }

    static const juce::File& configHome()
    {
        static const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                       .getNonexistentChildFile ("kelm-preset-fuzz-", "", false);
        return folder;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    kelm::plugins::kelmdelay::Processor processor;
    juce::File presetFile;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Never destroyed: JUCE's shutdown at exit would run after its own statics are gone.
    static auto& harness = *new Harness();
    harness.presetFile.replaceWithData (data, size);
    harness.processor.getPresetManager().loadPreset (presetName);

    // A preset never reaches bypass, and every value stays a finite number.
    if (harness.processor.getBypassParameter()->getValue() != 1.0f)
        std::abort();
    for (auto* parameter : harness.processor.getParameters())
        if (! std::isfinite (parameter->getValue()))
            std::abort();
    return 0;
}
