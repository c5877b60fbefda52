#include "PresetsCommand.h"

#include "CommandLine.h"
#include "DelayPresets.h"
#include "TextTable.h"
#include "hosting/HostedPlugin.h"

#include <iostream>

namespace kelm::kelmhost
{
int PresetsCommand::run (const juce::StringArray& arguments)
{
    const CommandLine line (arguments, { "PLUGIN" }, {});
    hosting::HostedPlugin plugin (CommandLine::plugin (line.positional (0)));
    DelayPresets presets (plugin);

    // An LV2 host lists the bundle's own presets; a VST3 host sees none, so kelmhost reads the
    // plug-in's factory table.
    const auto listed = plugin.getListedPresets();
    const auto factoryNames = listed.isEmpty() ? presets.getFactoryNames() : listed;
    TextTable table ({ "Preset", "Kind" });
    for (const auto& name : factoryNames)
        table.addRow ({ name, "factory" });
    for (const auto& name : presets.getUserNames())
        table.addRow ({ name, factoryNames.contains (name) ? "user (--preset loads the factory one)" : "user" });

    std::cout << table.toString() << "\nUser presets are kept in " << presets.getUserFolder().getFullPathName()
              << "\n";
    return 0;
}
} // namespace kelm::kelmhost
