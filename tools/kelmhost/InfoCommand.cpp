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
        TextTable table ({ "#", "Category", "Name", "Sub-categories", "Class ID" });
        for (const auto& entry : module.readClasses())
            table.addRow ({ juce::String (entry.index), entry.category, entry.name,
                            entry.subCategories.isEmpty() ? "(none)" : entry.subCategories, entry.classIdHex() });
        return table.toString();
    }

    juce::String describeParameters (const juce::File& bundle)
    {
        const HostedPlugin plugin (bundle);
        TextTable table ({ "#", "ID", "VST3 ID", "Name", "Default", "Steps" });
        for (const auto& parameter : plugin.describeParameters())
            table.addRow ({ juce::String (parameter.index),
                            parameter.pluginId.isEmpty() ? "-" : parameter.pluginId,
                            parameter.vst3Id,
                            parameter.name,
                            parameter.defaultText,
                            parameter.numSteps == 0 ? "continuous" : juce::String (parameter.numSteps),
                            parameter.isBypass ? "host bypass" : "" });
        return table.toString();
    }
} // namespace

int InfoCommand::run (const juce::StringArray& arguments)
{
    const CommandLine line (arguments, { "BUNDLE" }, {});
    const auto bundle = CommandLine::file (line.positional (0));

    // Both are gathered before anything is printed, so a failure prints only its error line.
    const auto classes = describeClasses (bundle);
    const auto parameters = describeParameters (bundle);

    std::cout << bundle.getFullPathName() << "\n\nClasses\n" << classes << "\nParameters (host order)\n" << parameters;
    return 0;
}
} // namespace kelm::kelmhost
