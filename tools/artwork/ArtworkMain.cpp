/*
 * Command-line tool that renders the crescent emblem and the wordmark and saves them as PNG files
 * in a folder named by its single argument, resolved against the working directory. The wordmark's
 * two weights are read from font files in a fixed system folder. Bad usage, unreadable fonts, an
 * uncreatable folder or a failed write all end with exit code 2; unlike bad usage, the other three
 * are thrown and reported from main's catch block.
 */
#include "Artwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <stdexcept>

namespace
{
// Debian's fonts-manrope, which scripts/setup.sh installs.
const juce::File fontFolder ("/usr/share/fonts/truetype/manrope");

juce::Font loadFont (const juce::String& fileName)
{
    const auto file = fontFolder.getChildFile (fileName);
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        throw std::runtime_error ("cannot read " + file.getFullPathName().toStdString() + " (package fonts-manrope)");

    // The typeface is built from the file's bytes, so the font need not be registered with the
    // system.
    const auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    if (typeface == nullptr)
        throw std::runtime_error ("not a font: " + file.getFullPathName().toStdString());
    // Any height will do: the outlines are scaled to fit the image.
    return juce::Font (typeface).withHeight (200.0f);
}

void writePng (const juce::Image& image, const juce::File& file)
{
    // Replaced rather than overwritten in place, which would leave a longer old file's tail.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
    std::cout << "wrote " << file.getFullPathName() << "\n";
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "Usage: kelm_artwork OUTPUT_FOLDER\n"
                     "Draws kelm-moon-1024.png and kelmlogo.png into OUTPUT_FOLDER.\n";
        return 2;
    }

    // JUCE's GUI subsystem stays initialised for the whole run, while the typefaces are created
    // and the images are drawn.
    const juce::ScopedJuceInitialiser_GUI juce;
    try
    {
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
        // JUCE reports an already existing folder as success, so reruns write into the same
        // folder.
        if (! folder.createDirectory())
            throw std::runtime_error ("cannot create " + folder.getFullPathName().toStdString());

        writePng (kelm::artwork::drawMoonEmblem(), folder.getChildFile ("kelm-moon-1024.png"));
        writePng (kelm::artwork::drawWordmark (loadFont ("Manrope-ExtraBold.ttf"), loadFont ("Manrope-SemiBold.ttf")),
                  folder.getChildFile ("kelmlogo.png"));
        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "kelm_artwork: " << error.what() << "\n";
        return 2;
    }
}
