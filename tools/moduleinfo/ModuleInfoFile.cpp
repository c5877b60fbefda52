/*
 * Builds the moduleinfo JSON tree from a loaded module. The constructor reads the factory's
 * description and the class list once, describes each class, and asks the compatibility class, if
 * any, for its JSON list. The result is stored in content as one object. toJson serialises that
 * tree with LF line ends, and locationInBundle gives the fixed path under the bundle.
 */
#include "ModuleInfoFile.h"

#include "hosting/HostError.h"
#include "plugins/delay/vst3/IPluginCompatibility.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>
#include <public.sdk/source/common/memorystream.h>

#include <algorithm>
#include <cstring>

namespace kelm::moduleinfo
{
using namespace Steinberg;

namespace
{
    // The returned var holds a reference to the new DynamicObject and owns it from then on.
    // Properties are set in the listed order, and a repeated name overwrites the earlier value.
    juce::var makeObject (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        auto object = new juce::DynamicObject();
        for (const auto& [name, value] : properties)
            object->setProperty (name, value);
        return object;
    }

    juce::var describeFactory (IPluginFactory& factory)
    {
        PFactoryInfo info;
        factory.getFactoryInfo (&info);
        // The factory info fields are fixed-size arrays that need not end in a terminator, so
        // strnlen caps each string at its field's size.
        const auto text = [] (const char8* field, size_t size)
        { return juce::String::fromUTF8 (field, (int) strnlen (field, size)); };

        // The flags bitmask becomes three separate booleans.
        return makeObject ({
            { "Vendor", text (info.vendor, sizeof (info.vendor)) },
            { "URL", text (info.url, sizeof (info.url)) },
            { "E-Mail", text (info.email, sizeof (info.email)) },
            { "Flags",
              makeObject ({ { "Unicode", (info.flags & PFactoryInfo::kUnicode) != 0 },
                            { "Classes Discardable", (info.flags & PFactoryInfo::kClassesDiscardable) != 0 },
                            { "Component Non Discardable",
                              (info.flags & PFactoryInfo::kComponentNonDiscardable) != 0 } }) },
        });
    }

    juce::var describeClass (const hosting::FactoryClass& entry)
    {
        auto description = makeObject ({
            { "CID", entry.classIdText() },
            { "Category", entry.category },
            { "Name", entry.name },
            { "Vendor", entry.vendor },
            { "Version", entry.version },
            { "SDKVersion", entry.sdkVersion },
        });
        // The SDK leaves the key out for a class without sub-categories.
        if (entry.subCategories.isNotEmpty())
        {
            juce::Array<juce::var> subCategories;
            // The sub-category text is split on "|", so "Fx|Delay" becomes the list ["Fx",
            // "Delay"].
            for (const auto& subCategory : juce::StringArray::fromTokens (entry.subCategories, "|", ""))
                subCategories.add (subCategory);
            description.getDynamicObject()->setProperty ("Sub Categories", subCategories);
        }
        // Class flags are stored as a 64-bit integer.
        description.getDynamicObject()->setProperty ("Class Flags", (juce::int64) entry.classFlags);
        description.getDynamicObject()->setProperty ("Cardinality", entry.cardinality);
        // The bundle has no snapshot images of its editor.
        description.getDynamicObject()->setProperty ("Snapshots", juce::Array<juce::var>());
        return description;
    }

    // What the module's compatibility class writes is already the list the file carries.
    juce::var readCompatibility (IPluginFactory& factory, const std::vector<hosting::FactoryClass>& classes)
    {
        // Only the first class whose category matches is used. A module without one gets an empty
        // list, which is not an error.
        const auto compatibilityClass = std::find_if (classes.begin(), classes.end(), [] (const auto& entry)
                                                      { return entry.category == kPluginCompatibilityClass; });
        if (compatibilityClass == classes.end())
            return juce::Array<juce::var>();

        void* object = nullptr;
        // The class is created from its stored ID bytes, and any result other than kResultOk
        // throws.
        if (factory.createInstance (reinterpret_cast<FIDString> (compatibilityClass->classId.data()),
                                    IPluginCompatibility_iid, &object)
            != kResultOk)
            throw hosting::HostError ("the module's compatibility class cannot be created");
        // false adopts the reference createInstance handed out without adding another, so the
        // object is released once, when compatibility goes out of scope.
        const IPtr<IPluginCompatibility> compatibility (static_cast<IPluginCompatibility*> (object), false);

        MemoryStream stream;
        juce::var list;
        // Three cases throw: the call fails, the stream's bytes do not parse as JSON, or they
        // parse to something other than an array. The tests stop at the first failure.
        if (compatibility->getCompatibilityJSON (&stream) != kResultOk
            || juce::JSON::parse (juce::String::fromUTF8 (stream.getData(), (int) stream.getSize()), list).failed()
            || ! list.isArray())
            throw hosting::HostError ("the module's compatibility description is not a JSON list");
        return list;
    }
} // namespace

ModuleInfoFile::ModuleInfoFile (const hosting::PluginModule& module, const juce::String& moduleName,
                                const juce::String& version)
{
    auto& factory = module.getFactory();
    // The same class list is used both for the descriptions and to find the compatibility class.
    const auto classes = module.readClasses();

    juce::Array<juce::var> classDescriptions;
    for (const auto& entry : classes)
        classDescriptions.add (describeClass (entry));

    // Top-level keys are written in this order.
    content = makeObject ({
        { "Name", moduleName },
        { "Version", version },
        { "Factory Info", describeFactory (factory) },
        { "Compatibility", readCompatibility (factory, classes) },
        { "Classes", classDescriptions },
    });
}

// One trailing newline ends the file.
juce::String ModuleInfoFile::toJson() const
{
    // JUCE ends lines in CR LF everywhere; the file is the same on every system.
    return juce::JSON::toString (content).replace ("\r\n", "\n") + "\n";
}

juce::File ModuleInfoFile::locationInBundle (const juce::File& bundle)
{
    // Always Contents/Resources/moduleinfo.json under the given bundle folder, whether or not it
    // exists.
    return bundle.getChildFile ("Contents").getChildFile ("Resources").getChildFile ("moduleinfo.json");
}
} // namespace kelm::moduleinfo
