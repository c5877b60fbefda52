#include "ModuleInfoFile.h"
#include "hosting/HostError.h"

#include <iostream>

// Writes a VST3 bundle's Contents/Resources/moduleinfo.json from what its built module says.
//   kelm_moduleinfo BUNDLE VERSION
int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: kelm_moduleinfo BUNDLE VERSION\n";
        return 2;
    }

    try
    {
        // Relative to the working folder, so that under Wine a Linux path names its Z: drive path.
        const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
        const auto file = kelm::moduleinfo::ModuleInfoFile::locationInBundle (bundle);
        juce::String json;
        {
            const kelm::hosting::PluginModule module (bundle);
            json = kelm::moduleinfo::ModuleInfoFile (module, bundle.getFileNameWithoutExtension(),
                                                     juce::String::fromUTF8 (argv[2]))
                       .toJson();
        }
        if (! file.getParentDirectory().createDirectory() || ! file.replaceWithText (json, false, false, nullptr))
            throw kelm::hosting::HostError ("cannot write " + file.getFullPathName().toStdString());
        return 0;
    }
    catch (const kelm::hosting::HostError& error)
    {
        std::cerr << "kelm_moduleinfo: " << error.what() << "\n";
        return 2;
    }
}
