#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Steinberg
{
class IPluginFactory;
}

namespace kelm::hosting
{
/** One class as the module's own factory describes it. */
struct FactoryClass
{
    int index = 0;
    juce::String category;
    juce::String name;
    juce::String subCategories;
    std::array<std::uint8_t, 16> classId {};
    std::int32_t cardinality = 0;
    // From IPluginFactory2; empty or zero for a module without it.
    juce::String vendor;
    juce::String version;
    juce::String sdkVersion;
    std::uint32_t classFlags = 0;

    /** The ID as the VST3 SDK writes it, the same on every system: 32 hex digits. (In memory,
        Windows modules keep the first half in COM's GUID layout.) */
    juce::String classIdText() const;

    /** classIdText() in four groups of eight digits, for reading. */
    juce::String classIdHex() const;
};

/** A VST3 bundle's library, opened the way a host opens it: ModuleEntry (InitDll on Windows),
    then the factory; ModuleExit (ExitDll) and unloading on destruction. Shows what the module itself says,
    without JUCE's hosting in between. */
class PluginModule
{
public:
    /** Throws HostError if the bundle has no loadable VST3 library. */
    explicit PluginModule (const juce::File& bundle);
    ~PluginModule();

    std::vector<FactoryClass> readClasses() const;

    /** The module's factory; valid while this object lives. */
    Steinberg::IPluginFactory& getFactory() const { return *factory; }

    /** The library inside a bundle for this machine's architecture. */
    static juce::File libraryInBundle (const juce::File& bundle);

private:
    juce::DynamicLibrary library;
    Steinberg::IPluginFactory* factory = nullptr;

    JUCE_DECLARE_NON_COPYABLE (PluginModule)
};
} // namespace kelm::hosting
