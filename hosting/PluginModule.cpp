/*
 * Loads a VST3 bundle's native library directly and reads the class list from its factory. The
 * constructor finds the library for this machine, opens it, calls the platform's module entry
 * function and takes the factory; the destructor undoes these steps in reverse. readClasses copies
 * each class's description into FactoryClass values, whose raw class IDs are then turned into the
 * SDK's text form on request.
 */
#include "PluginModule.h"

#include "HostError.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>

#ifndef _WIN32
 #include <sys/utsname.h>
#endif

namespace kelm::hosting
{
namespace
{
    using ModuleEntryFunction = bool (*) (void*);
    using ModuleExitFunction = bool (*)();
    using GetFactoryFunction = Steinberg::IPluginFactory* (PLUGIN_API*) ();

#ifdef _WIN32
    // A Windows host calls InitDll, when the module has one, after loading it, and ExitDll
    // before unloading it.
    bool enterModule (juce::DynamicLibrary& library)
    {
        // InitDll is optional here: a missing function counts as success.
        const auto initDll = reinterpret_cast<ModuleExitFunction> (library.getFunction ("InitDll"));
        return initDll == nullptr || initDll();
    }

    constexpr auto exitFunctionName = "ExitDll";
#else
    bool enterModule (juce::DynamicLibrary& library)
    {
        const auto moduleEntry = reinterpret_cast<ModuleEntryFunction> (library.getFunction ("ModuleEntry"));
        // ModuleEntry is required here and receives the library's native handle; if the function
        // is missing, entry fails.
        return moduleEntry != nullptr && moduleEntry (library.getNativeHandle());
    }

    constexpr auto exitFunctionName = "ModuleExit";
#endif

    // Class info fields are fixed-size arrays that need not end in a terminator, so strnlen stops
    // at the array size.
    juce::String classTextToString (const Steinberg::char8* text, size_t size)
    {
        return juce::String::fromUTF8 (text, (int) strnlen (text, size));
    }
} // namespace

juce::String FactoryClass::classIdText() const
{
    // The SDK writes an ID the same on every system; in memory Windows keeps COM's GUID layout.
    Steinberg::TUID memory {};
    std::memcpy (memory, classId.data(), classId.size());
    // The 16 ID bytes become 32 hex digits; the 33rd character holds the terminator.
    char text[33] {};
    Steinberg::FUID::fromTUID (memory).toString (text);
    return text;
}

juce::String FactoryClass::classIdHex() const
{
    const auto text = classIdText();
    juce::StringArray groups;
    // Steps by eight characters, so 32 digits make four groups.
    for (int group = 0; group < text.length(); group += 8)
        groups.add (text.substring (group, group + 8));
    return groups.joinIntoString (" ");
}

juce::File PluginModule::libraryInBundle (const juce::File& bundle)
{
    // The VST3 bundle layout: one folder per architecture and system inside Contents.
#ifdef _WIN32
    return bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
#else
    // uname's machine field names the architecture folder: on x86_64 a bundle Foo.vst3 gives
    // Contents/x86_64-linux/Foo.so.
    utsname machine {};
    uname (&machine);
    return bundle.getChildFile ("Contents")
        .getChildFile (juce::String (machine.machine) + "-linux")
        .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
#endif
}

PluginModule::PluginModule (const juce::File& bundle)
{
    const auto libraryFile = libraryInBundle (bundle);
    if (! libraryFile.existsAsFile())
        throw HostError ("no VST3 module at '" + bundle.getFullPathName().toStdString() + "' (missing "
                         + libraryFile.getFullPathName().toStdString() + ")");

    if (! library.open (libraryFile.getFullPathName()))
        throw HostError ("cannot load '" + libraryFile.getFullPathName().toStdString() + "'");

    auto getFactory = reinterpret_cast<GetFactoryFunction> (library.getFunction ("GetPluginFactory"));

    // The factory symbol is looked up before entry, so a library that is not a VST3 module is
    // closed without its entry function ever running.
    if (getFactory == nullptr || ! enterModule (library))
    {
        library.close();
        throw HostError ("'" + bundle.getFullPathName().toStdString() + "' is not a VST3 module");
    }

    factory = getFactory();
    if (factory == nullptr)
    {
        // Entry has already succeeded, so the matching exit runs before the library is unloaded.
        if (auto moduleExit = reinterpret_cast<ModuleExitFunction> (library.getFunction (exitFunctionName)))
            moduleExit();
        library.close();
        throw HostError ("'" + bundle.getFullPathName().toStdString() + "' returned no factory");
    }
}

PluginModule::~PluginModule()
{
    // The factory is released first, while its code is still loaded; exit and close follow.
    factory->release();
    if (auto moduleExit = reinterpret_cast<ModuleExitFunction> (library.getFunction (exitFunctionName)))
        moduleExit();
    library.close();
}

std::vector<FactoryClass> PluginModule::readClasses() const
{
    using namespace Steinberg;

    // Sub-categories need IPluginFactory2; every VST3 module since SDK 3.0 has it.
    const FUnknownPtr<IPluginFactory2> factory2 (factory);

    std::vector<FactoryClass> classes;
    for (int32 index = 0; index < factory->countClasses(); ++index)
    {
        FactoryClass entry;
        // index runs over all classes, so entry.index keeps the factory's own index even after a
        // skipped class.
        entry.index = index;

        PClassInfo2 info2;
        PClassInfo info;
        // getClassInfo2 is tried first for its extra fields. The fields it shares with PClassInfo
        // are copied into info, so the code below fills both paths alike.
        if (factory2 != nullptr && factory2->getClassInfo2 (index, &info2) == kResultOk)
        {
            entry.subCategories = classTextToString (info2.subCategories, sizeof (info2.subCategories));
            entry.vendor = classTextToString (info2.vendor, sizeof (info2.vendor));
            entry.version = classTextToString (info2.version, sizeof (info2.version));
            entry.sdkVersion = classTextToString (info2.sdkVersion, sizeof (info2.sdkVersion));
            entry.classFlags = info2.classFlags;
            info = PClassInfo (info2.cid, info2.cardinality, info2.category, info2.name);
        }
        else if (factory->getClassInfo (index, &info) != kResultOk)
        {
            // A class that neither call can describe is left out.
            continue;
        }

        entry.category = classTextToString (info.category, sizeof (info.category));
        entry.name = classTextToString (info.name, sizeof (info.name));
        entry.cardinality = info.cardinality;
        // The 16 ID bytes are copied raw, in the module's memory layout; classIdText turns them
        // into text.
        std::memcpy (entry.classId.data(), info.cid, entry.classId.size());
        classes.push_back (entry);
    }
    return classes;
}
} // namespace kelm::hosting
