/*
 * Implements the state command. run checks that exactly one of --save or --load is given and that
 * preset or parameter settings come only with --save, then hands over to save or load. save
 * applies the settings to a freshly hosted plug-in and writes the block its saveState returns.
 * load reads a file into memory, restores it into a fresh instance and prints every parameter as a
 * table.
 */
#include "StateCommand.h"

#include "CommandLine.h"
#include "PluginSettings.h"
#include "TextTable.h"
#include "hosting/HostError.h"
#include "hosting/HostedPlugin.h"
#include "hosting/InputFile.h"
#include "hosting/OutputFile.h"

#include <iostream>

namespace kelm::kelmhost
{
using namespace kelm::hosting;

namespace
{
    int save (const CommandLine& line, const PluginSettings& settings)
    {
        OutputFile file (CommandLine::file (line.text ("--save")));
        HostedPlugin plugin (CommandLine::plugin (line.positional (0)));
        settings.applyTo (plugin);

        const auto state = plugin.saveState();
        // The bytes go to getFile() while messages name getTarget(). commit() is reached only
        // after the whole block was written, because a failed replaceWithData throws first.
        if (! file.getFile().replaceWithData (state.getData(), state.getSize()))
            throw HostError ("cannot write '" + file.getTarget().getFullPathName().toStdString() + "'");
        file.commit();

        std::cout << "Saved the state of " << plugin.getInstance().getName() << " to "
                  << file.getTarget().getFullPathName() << "\n";
        return 0;
    }

    int load (const CommandLine& line)
    {
        const auto path = CommandLine::file (line.text ("--load"));
        juce::MemoryBlock state;
        InputFile::openForReading (path)->readIntoMemoryBlock (state);

        HostedPlugin plugin (CommandLine::plugin (line.positional (0)));
        // A restore that returns false becomes an error naming the file, so no table is printed
        // for a state the plug-in rejected.
        if (! plugin.restoreState (state))
            throw HostError ("'" + path.getFullPathName().toStdString() + "' is not a state saved by kelmhost");

        TextTable table ({ "ID", "Name", "Normalised", "Value" });
        // The ID column shows the plug-in's own ID and falls back to the host ID when that is
        // empty. The normalised value is printed with five decimals.
        for (const auto& parameter : plugin.describeParameters())
            table.addRow ({ parameter.pluginId.isEmpty() ? parameter.hostId : parameter.pluginId, parameter.name,
                            juce::String (parameter.normalisedValue, 5), parameter.valueText });

        std::cout << "Restored " << plugin.getInstance().getName() << " from " << path.getFullPathName() << "\n\n"
                  << table.toString();
        return 0;
    }
} // namespace

int StateCommand::run (const juce::StringArray& arguments)
{
    const CommandLine line (arguments, { "PLUGIN" },
                            { { "--save", true }, { "--load", true }, { "--preset", true }, { "--set", true } });

    // The two tests are equal when both options or neither are given, so this passes only when
    // exactly one is present.
    if (line.has ("--save") == line.has ("--load"))
        throw HostError ("state needs either --save FILE or --load FILE");

    const PluginSettings settings (line);
    // Checked before any plug-in loads, so a rejected combination costs no load.
    if (line.has ("--load") && ! settings.isEmpty())
        throw HostError ("--preset and --set go with --save; --load restores the state as it was saved");

    return line.has ("--save") ? save (line, settings) : load (line);
}
} // namespace kelm::kelmhost
