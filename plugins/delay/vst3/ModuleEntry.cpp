#include "ModuleFactory.h"

// JUCE's wrapper is compiled with its entry point renamed (see CMakeLists.txt), so the module
// exports this one, which lists JUCE's classes and adds the compatibility class.
extern "C" Steinberg::IPluginFactory* PLUGIN_API juceGetPluginFactory();

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    return kelm::plugins::kelmdelay::ModuleFactory::wrap (juceGetPluginFactory());
}
