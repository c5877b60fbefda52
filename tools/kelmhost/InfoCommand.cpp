/*
 * Implements `kelmhost info`, which takes one PLUGIN positional and no options. It builds a table
 * of the VST3 module's factory classes, left out for LV2, and a table of the hosted plug-in's
 * parameters in host order. Both are printed after the location's description.
 */
#include "InfoCommand.h"

#include "CommandLine.h"
#include "TextTable.h"
#include "hosting/HostedPlugin.h"
#include "hosting/PluginModule.h"

#include <iostream>

namespace kelm::kelmhost
{
using namespace kelm::hosting;

namespace
{
    juce::String describeClasses (const juce::File& bundle)
    {
        const PluginModule module (bundle);
        // Each factory class gets one row, and an empty sub-category list is shown as "(none)".
        TextTable table ({ "#", "Category", "Name", "Sub-categories", "Class ID" });
        for (const auto& entry : module.readClasses())
            table.addRow ({ juce::String (entry.index), entry.category, entry.name,
                            entry.subCategories.isEmpty() ? "(none)" : entry.subCategories, entry.classIdHex() });
        return table.toString();
    }

    juce::String describeParameters (const PluginLocation& location)
    {
        // The plug-in is loaded only to list its parameters and is destroyed when this function
        // returns.
        const HostedPlugin plugin (location);
        // The ID column's header follows the format, either the LV2 URI or the VST3 ID.
        TextTable table ({ "#", "ID", location.isLv2() ? "LV2 URI" : "VST3 ID", "Name", "Default", "Steps" });
        // A step count of 0 prints as "continuous", and the parameter the host uses for bypass is
        // marked in a further cell.
        for (const auto& parameter : plugin.describeParameters())
            table.addRow ({ juce::String (parameter.index),
                            parameter.pluginId.isEmpty() ? "-" : parameter.pluginId,
                            parameter.hostId,
                            parameter.name,
                            parameter.defaultText,
                            parameter.numSteps == 0 ? "continuous" : juce::String (parameter.numSteps),
                            parameter.isBypass ? "host bypass" : "" });
        return table.toString();
    }
} // namespace

int InfoCommand::run (const juce::StringArray& arguments)
{
    const CommandLine line (arguments, { "PLUGIN" }, {});
    const auto location = CommandLine::plugin (line.positional (0));

    // Both are gathered before anything is printed, so a failure prints only its error line.
    // An LV2 plug-in has no factory of classes; its URI names it.
    const auto classes = location.isLv2() ? juce::String() : "\nClasses\n" + describeClasses (location.getVst3Bundle());
    const auto parameters = describeParameters (location);

    std::cout << location.describe() << "\n" << classes << "\nParameters (host order)\n" << parameters;
    return 0;
}
} // namespace kelm::kelmhost
