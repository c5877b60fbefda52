/*
 * Entry point of kelmhost. It matches the first argument against the commands table and runs that
 * command's function with the remaining arguments, with JUCE's GUI support initialised. Any
 * std::exception that escapes is printed and ends the process with code 2, the same code as a
 * usage error.
 */
#include "InfoCommand.h"
#include "PresetsCommand.h"
#include "RenderCommand.h"
#include "SnapshotCommand.h"
#include "StateCommand.h"

#include <juce_events/juce_events.h>

// X servers without a window manager report harmless errors that would end the process.
#ifdef __linux__
 #include "hosting/LenientXErrors.h"
#endif

#include <iostream>

namespace
{
// name is compared exactly with the first argument. usage is printed after "kelmhost ", so a
// second usage line carries its own indent or prefix. run returns the exit code.
struct Command
{
    const char* name;
    const char* usage;
    int (*run) (const juce::StringArray& arguments);
};

// New commands are added here.
const Command commands[] = {
    { "info", "info PLUGIN", kelm::kelmhost::InfoCommand::run },
    { "render",
      "render PLUGIN --out OUT.wav [--in IN.wav | --impulse] [--preset NAME] [--set ID=VALUE]...\n"
      "                [--bpm N] [--sr N] [--block N] [--seconds N] [--png PLOT.png]",
      kelm::kelmhost::RenderCommand::run },
    { "presets", "presets PLUGIN", kelm::kelmhost::PresetsCommand::run },
    { "state",
      "state PLUGIN --save FILE [--preset NAME] [--set ID=VALUE]...\n"
      "  kelmhost state PLUGIN --load FILE",
      kelm::kelmhost::StateCommand::run },
    { "snapshot",
      "snapshot PLUGIN --out FILE.png [--scale 1|1.25|1.5|2] [--preset NAME] [--set ID=VALUE]...\n"
      "                [--freeze SECONDS]",
      kelm::kelmhost::SnapshotCommand::run },
};

void printUsage (std::ostream& out)
{
    out << "kelmhost: loads a VST3 or LV2 plug-in the way a DAW does.\n\nUsage:\n";
    for (const auto& command : commands)
        out << "  kelmhost " << command.usage << "\n";
    out << "\nPLUGIN is a VST3 bundle's path or an LV2 plug-in's URI, looked up in LV2_PATH and the\n"
           "standard LV2 folders.\n";
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    // With no arguments the usage goes to stderr with code 2. An explicit help request goes to
    // stdout with code 0.
    if (arguments.isEmpty() || arguments[0] == "help" || arguments[0] == "--help")
    {
        printUsage (arguments.isEmpty() ? std::cerr : std::cout);
        return arguments.isEmpty() ? 2 : 0;
    }

    // The comparison is exact and case-sensitive, so "Info" is an unknown command.
    const auto command = std::find_if (std::begin (commands), std::end (commands),
                                       [&] (const Command& c) { return arguments[0] == c.name; });
    if (command == std::end (commands))
    {
        std::cerr << "kelmhost: unknown command '" << arguments[0] << "' (try 'kelmhost help')\n";
        return 2;
    }

    // Created only once the command is known, so help and unknown names exit without starting
    // JUCE. It lives until main returns, so it covers the whole run.
    const juce::ScopedJuceInitialiser_GUI juce;
#ifdef __linux__
    // Installed after JUCE is initialised and before any command opens a window.
    kelm::hosting::installLenientXErrorHandler();
#endif

    try
    {
        // Dropping the command name makes PLUGIN the first positional argument each command reads.
        arguments.remove (0);
        return command->run (arguments);
    }
    catch (const std::exception& error)
    {
        std::cerr << "kelmhost: " << error.what() << "\n";
        return 2;
    }
}
