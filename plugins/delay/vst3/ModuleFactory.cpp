/*
 * Wraps the factory that JUCE's VST3 wrapper exports so the module lists one extra class, the
 * plug-in compatibility class, after JUCE's own. wrap takes JUCE's factory and reads the
 * description of its first class, the audio module. It then builds a ModuleFactory that keeps
 * JUCE's factory, its class count and three descriptions of the extra class derived from the audio
 * module's. Class queries below that count, factory info, the host context and other class IDs go
 * to JUCE's factory. The index equal to the count answers with the stored description, and
 * createInstance builds a PluginCompatibility for the extra class's ID. If JUCE's factory lacks
 * IPluginFactory3 or cannot describe its first class, wrap hands it back unwrapped.
 */
#include "ModuleFactory.h"

#include "PluginCompatibility.h"

#include <cstring>

namespace kelm::plugins::kelmdelay
{
using namespace Steinberg;

namespace
{
    // JUCE's scheme: every class ID ends in the manufacturer and plug-in codes, and the
    // compatibility class's ID starts with these two words.
    constexpr uint32 compatibilityIdWord1 = 0xABCDEF01;
    constexpr uint32 compatibilityIdWord2 = 0xC0DEF00D;

    // Copies text into a fixed char8 array and always ends it with a zero: strncpy leaves no
    // terminator when the text fills size - 1 bytes or more, so the last byte is set by hand. With
    // a 32-byte field and 40 characters of text, 31 are kept.
    template <size_t size>
    void copyText (char8 (&destination)[size], const char8* text)
    {
        std::strncpy (destination, text, size - 1);
        destination[size - 1] = 0;
    }

    /** The compatibility class carries the audio module's description with its own ID and category. */
    template <typename ClassInfo>
    ClassInfo describeCompatibilityClass (ClassInfo info)
    {
        // info is a copy, so the caller's audio module description stays as it was; only the first
        // two words of the ID are replaced, and words 3 and 4 of the audio module's ID are kept.
        const auto audioModuleId = FUID::fromTUID (info.cid);
        FUID (compatibilityIdWord1, compatibilityIdWord2, audioModuleId.getLong3(), audioModuleId.getLong4())
            .toTUID (info.cid);
        copyText (info.category, kPluginCompatibilityClass);
        copyText (info.subCategories, "");
        info.classFlags = 0;
        return info;
    }
} // namespace

IPluginFactory* ModuleFactory::wrap (IPluginFactory* factory)
{
    if (factory == nullptr)
        return nullptr;

    // Adopts the reference the caller handed over without adding one, so it is released when wrap
    // returns; whatever is returned must therefore hold its own reference.
    const IPtr<IPluginFactory> owned (factory, false);
    // Null when JUCE's factory does not implement IPluginFactory3; otherwise it holds a reference
    // of its own.
    const IPtr<IPluginFactory3> factory3 = FUnknownPtr<IPluginFactory3> (owned);

    // JUCE registers the audio module first.
    PClassInfo2 audioModule;
    PClassInfoW audioModuleW;
    // The compatibility class is copied from class 0's description in both the char8 and the
    // char16 forms, so failing either query leaves nothing to copy from.
    if (factory3 == nullptr || factory3->countClasses() < 1 || factory3->getClassInfo2 (0, &audioModule) != kResultOk
        || factory3->getClassInfoUnicode (0, &audioModuleW) != kResultOk)
    {
        // Balances the release by owned at the end of wrap, so the caller still holds one
        // reference to the factory it gets back.
        factory->addRef();
        return factory;
    }

    // The caller gets the reference the new object starts with; the ModuleFactory keeps JUCE's
    // factory through its own copy of factory3 once owned has let go of the original.
    return new ModuleFactory (factory3, audioModule, audioModuleW);
}

// numJuceClasses is read once, here, and fixes the compatibility class at that index for the
// object's life.
ModuleFactory::ModuleFactory (IPtr<IPluginFactory3> factory, const PClassInfo2& audioModule,
                              const PClassInfoW& audioModuleW)
    : juceFactory (std::move (factory)),
      numJuceClasses (juceFactory->countClasses()),
      compatibilityInfo2 (describeCompatibilityClass (audioModule)),
      compatibilityInfoW (describeCompatibilityClass (audioModuleW))
{
    // compatibilityInfo is declared before compatibilityInfo2, so it cannot be built from it in
    // the initialiser list and is filled in here from the fields the two share.
    FUNKNOWN_CTOR

    compatibilityInfo = PClassInfo (compatibilityInfo2.cid, compatibilityInfo2.cardinality,
                                    compatibilityInfo2.category, compatibilityInfo2.name);
}

// JUCE's factory does not check the index itself, so every query is checked here first.
template <typename Interface, typename ClassInfo>
tresult ModuleFactory::describeClass (int32 index, ClassInfo* info, const ClassInfo& compatibility,
                                      tresult (PLUGIN_API Interface::*juceQuery) (int32, ClassInfo*))
{
    // With two JUCE classes, indices 0 and 1 go to JUCE, 2 gets the compatibility class, and 3 or
    // more, like negatives, are refused.
    if (info == nullptr || index < 0 || index > numJuceClasses)
        return kInvalidArgument;

    // juceQuery is a member pointer, so one body serves the three class-info forms.
    if (index < numJuceClasses)
        return (juceFactory.get()->*juceQuery) (index, info);

    *info = compatibility;
    return kResultOk;
}

tresult PLUGIN_API ModuleFactory::getClassInfo (int32 index, PClassInfo* info)
{
    return describeClass (index, info, compatibilityInfo, &IPluginFactory3::getClassInfo);
}

tresult PLUGIN_API ModuleFactory::getClassInfo2 (int32 index, PClassInfo2* info)
{
    return describeClass (index, info, compatibilityInfo2, &IPluginFactory3::getClassInfo2);
}

tresult PLUGIN_API ModuleFactory::getClassInfoUnicode (int32 index, PClassInfoW* info)
{
    return describeClass (index, info, compatibilityInfoW, &IPluginFactory3::getClassInfoUnicode);
}

int32 PLUGIN_API ModuleFactory::countClasses()
{
    // One more than JUCE's count, for the compatibility class at the last index.
    return numJuceClasses + 1;
}

tresult PLUGIN_API ModuleFactory::getFactoryInfo (PFactoryInfo* info)
{
    return juceFactory->getFactoryInfo (info);
}

tresult PLUGIN_API ModuleFactory::createInstance (FIDString cid, FIDString iid, void** obj)
{
    if (cid == nullptr || iid == nullptr || obj == nullptr)
        return kInvalidArgument;

    // Any class ID other than the compatibility class's goes to JUCE's factory unchanged.
    if (! FUnknownPrivate::iidEqual (cid, compatibilityInfo2.cid))
        return juceFactory->createInstance (cid, iid, obj);

    // Adopts the new object's starting reference; queryInterface adds one for obj on success, and
    // the release at the end of the function leaves obj as the only owner, or destroys the object
    // if iid is not supported.
    const IPtr<PluginCompatibility> compatibility (new PluginCompatibility(), false);
    return compatibility->queryInterface (iid, obj);
}

tresult PLUGIN_API ModuleFactory::setHostContext (FUnknown* context)
{
    return juceFactory->setHostContext (context);
}

IMPLEMENT_REFCOUNT (ModuleFactory)

tresult PLUGIN_API ModuleFactory::queryInterface (const TUID iid, void** obj)
{
    // IPluginFactory3 derives from IPluginFactory2, IPluginFactory and FUnknown along one chain,
    // so the same cast answers all four IIDs.
    QUERY_INTERFACE (iid, obj, FUnknown::iid, IPluginFactory3)
    QUERY_INTERFACE (iid, obj, IPluginFactory::iid, IPluginFactory3)
    QUERY_INTERFACE (iid, obj, IPluginFactory2::iid, IPluginFactory3)
    QUERY_INTERFACE (iid, obj, IPluginFactory3::iid, IPluginFactory3)
    *obj = nullptr;
    return kNoInterface;
}
} // namespace kelm::plugins::kelmdelay
