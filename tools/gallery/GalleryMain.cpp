#include "WidgetGallery.h"
#include "hosting/ScopedConfigHome.h"

#include <iostream>

// Draws every widget of the toolkit in its states at 100 % and 200 % into a folder:
//   kelm_gallery OUTPUT_FOLDER      (needs a display; under Xvfb in scripts and CI)
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: kelm_gallery OUTPUT_FOLDER\n";
        return 2;
    }

    // The processor's log and presets go to a private folder, not the user's.
    const kelm::hosting::ScopedConfigHome configHome;
    const juce::ScopedJuceInitialiser_GUI juce;

    kelm::tools::WidgetGallery gallery;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    folder.createDirectory();
    for (const auto& [scale, name] : { std::pair { 1.0f, "gallery-100.png" }, std::pair { 2.0f, "gallery-200.png" } })
    {
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (gallery.snapshot (scale), stream))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 2;
        }
        std::cout << "wrote " << file.getFullPathName() << "\n";
    }
    return 0;
}
