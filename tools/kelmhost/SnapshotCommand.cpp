#include "SnapshotCommand.h"

#include "CommandLine.h"
#include "PluginSettings.h"
#include "gui/WindowScales.h"
#include "hosting/HostError.h"
#include "hosting/HostedPlugin.h"
#include "hosting/MessageLoop.h"
#include "hosting/OutputFile.h"
#include "hosting/WindowCapture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#ifndef _WIN32
 #include "hosting/ScopedConfigHome.h"
#endif

#include <iostream>
#include <thread>

namespace kelm::kelmhost
{
using namespace kelm::hosting;

namespace
{
    juce::StringArray offeredScaleTexts()
    {
        juce::StringArray texts;
        for (const auto scale : gui::offeredScales)
            texts.add (juce::String (scale, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."));
        return texts;
    }

    // Long enough for the editor's first paint and the timers that fill its displays.
    constexpr std::chrono::milliseconds settleTime { 800 };

    float scaleFrom (const CommandLine& line)
    {
        const auto text = line.has ("--scale") ? line.text ("--scale") : juce::String ("1");
        const auto scales = offeredScaleTexts();
        if (! scales.contains (text))
            throw HostError ("--scale takes " + scales.joinIntoString (", ").toStdString() + ", not '" + text.toStdString() + "'");
        return text.getFloatValue();
    }

    /** Keeps the message thread from serving anything, as a hung host does; the plug-in's freeze
        watchdog then reports. Never inlined, so the report's stack listing names it. */
    [[gnu::noinline]] void holdMessageThread (int seconds)
    {
        std::this_thread::sleep_for (std::chrono::seconds (seconds));
        asm volatile ("" ::: "memory"); // keeps the frame: nothing to tail-call away
    }
} // namespace

int SnapshotCommand::run (const juce::StringArray& arguments)
{
    const CommandLine line (arguments, { "PLUGIN" },
                            { { "--out", true }, { "--scale", true }, { "--preset", true }, { "--set", true },
                              { "--freeze", true } });
    if (! line.has ("--out"))
        throw HostError ("snapshot needs --out FILE.png");

    const auto scale = scaleFrom (line);
    const auto freezeSeconds = line.integer ("--freeze", 0, 0, 600);
    const PluginSettings settings (line);
    OutputFile file (CommandLine::file (line.text ("--out")));
    const WindowCapture capture;

    HostedPlugin plugin (CommandLine::plugin (line.positional (0)));
    settings.applyTo (plugin);

    // Presets are read from the user's folder above; the editor then opens at its own base size
    // and does not remember the snapshot's window as the size the user last chose. The Windows
    // shell's folder cannot be moved for one process, so there the user's own size applies.
#ifndef _WIN32
    const ScopedConfigHome privateSettings;
#endif
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.getInstance().createEditorIfNeeded());
    if (editor == nullptr)
        throw HostError (plugin.getInstance().getName().toStdString() + " has no editor");

    editor->setScaleFactor (scale);
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    serveMessages (settleTime);
    holdMessageThread (freezeSeconds);

    const auto image = capture.capture (*editor);
    editor.reset();

    {
        juce::FileOutputStream stream (file.getFile());
        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
            throw HostError ("cannot write '" + file.getTarget().getFullPathName().toStdString() + "'");
    } // closed first: Windows does not move an open file into place
    file.commit();

    std::cout << "Wrote " << image.getWidth() << " x " << image.getHeight() << " pixels of "
              << plugin.getInstance().getName() << "'s editor to " << file.getTarget().getFullPathName() << "\n";
    return 0;
}
} // namespace kelm::kelmhost
