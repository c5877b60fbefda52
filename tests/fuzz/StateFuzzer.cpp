// libFuzzer target: any bytes handed over as a host state block.
#include "plugins/delay/processor/Processor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
// Never destroyed: JUCE's shutdown at exit would run after its own statics are gone.
kelm::plugins::kelmdelay::Processor& processor()
{
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto* instance = new kelm::plugins::kelmdelay::Processor();
    juce::ignoreUnused (juce);
    return *instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& plugin = processor();
    plugin.setStateInformation (data, static_cast<int> (juce::jmin (size, static_cast<size_t> (INT32_MAX))));

    // Whatever the block held, every parameter and the scale stay finite numbers.
    for (auto* parameter : plugin.getParameters())
        if (! std::isfinite (parameter->getValue()))
            std::abort();
    if (! std::isfinite (plugin.getStateManager().editorScale.load()))
        std::abort();

    // The preset record the header shows stays within what a restore may adopt.
    const auto& presets = plugin.getPresetManager();
    if (presets.getCurrentPresetName().length() > kelm::core::PresetManager::maxRecordedNameLength)
        std::abort();
    for (const auto& loaded : presets.getLoadedValues())
        if (! (loaded.second >= 0.0f && loaded.second <= 1.0f))
            std::abort();
    return 0;
}
