#include "Vst3PresetFile.h"
#include "hosting/PluginModule.h"
#include "plugins/delay/processor/FactoryPresets.h"
#include "plugins/delay/processor/Processor.h"

#include <iostream>

// Writes the delay's factory presets as VST3 preset files, for the build to install where hosts
// look. Each file holds the state block the plug-in itself writes with that preset loaded.
//   kelm_vstpresets BUNDLE OUTPUT_FOLDER
namespace
{
using kelm::vstpresets::Vst3PresetFile;

int writePresets (const juce::File& bundle, const juce::File& folder)
{
    // The class ID as the built module reports it, so the files always name the module they go with.
    const kelm::hosting::PluginModule module (bundle);
    const auto classId = module.readClasses().at (0).classIdText();

    if (! folder.createDirectory())
        throw std::runtime_error ("cannot create " + folder.getFullPathName().toStdString());
    for (const auto& stale : folder.findChildFiles (juce::File::findFiles, false,
                                                    juce::String ("*") + Vst3PresetFile::fileExtension))
        stale.deleteFile();

    kelm::plugins::kelmdelay::Processor processor;
    for (const auto& preset : kelm::plugins::kelmdelay::makeFactoryPresets())
    {
        processor.getPresetManager().loadPreset (preset.name);
        const auto file = folder.getChildFile (Vst3PresetFile::fileNameFor (preset.name));
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        const auto content = Vst3PresetFile::create (classId, state);
        if (! file.replaceWithData (content.getData(), content.getSize()))
            throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: kelm_vstpresets BUNDLE OUTPUT_FOLDER\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    try
    {
        return writePresets (juce::File (juce::String::fromUTF8 (argv[1])), juce::File (juce::String::fromUTF8 (argv[2])));
    }
    catch (const std::exception& error)
    {
        std::cerr << "kelm_vstpresets: " << error.what() << "\n";
        return 2;
    }
}
