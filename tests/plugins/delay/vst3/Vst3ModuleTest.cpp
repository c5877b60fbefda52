/*
 * Loads the built delay bundle as a scanning host would and checks what its VST3 factory reports:
 * the class list with IDs and order, each class's description in all three info forms, the
 * compatibility object's JSON, and a moduleinfo.json that must agree with the loaded module.
 * Further tests check the library's exported symbols, that the library leaves memory once the last
 * PluginModule goes, that only the sync parameter is a list, and that silence flags pass through
 * the wrapper in both directions. The expectedClasses table is shared by several tests, and its
 * order is the factory's index order.
 */
#include "ProcessorHarness.h"
#include "HostParameterChanges.h"
#include "ProductInfo.h"
#include "RawVst3Instance.h"
#include "hosting/HostedPlugin.h"
#include "hosting/PluginModule.h"
#include "plugins/delay/vst3/IPluginCompatibility.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <string>

// What a host scanning the built module sees, asked through the module's own factory.
namespace
{
using namespace Steinberg;
using kelm::hosting::PluginModule;

// Every test opens this same bundle, whose path comes from the KELM_DELAY_BUNDLE macro.
const juce::File bundle (KELM_DELAY_BUNDLE);

// One expected factory class, listed at the factory index it must occupy; the test compares
// classId byte for byte against the module's.
struct ClassCase
{
    const char* category;
    const char* subCategories;
    std::uint8_t classId[16];
};

// Linux keeps the four 32-bit words of a class ID in plain big-endian order.
const ClassCase expectedClasses[] = {
    { "Audio Module Class", "Fx|Delay",
      { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB, 'Z', 'o', 'l', 't', 'K', 'm', 'D', 'l' } },
    { "Component Controller Class", "Fx|Delay",
      { 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD, 'Z', 'o', 'l', 't', 'K', 'm', 'D', 'l' } },
    { "Plugin Compatibility Class", "",
      { 0xAB, 0xCD, 0xEF, 0x01, 0xC0, 0xDE, 0xF0, 0x0D, 'Z', 'o', 'l', 't', 'K', 'm', 'D', 'l' } },
};

/** Collects what the compatibility object writes. */
class StringStream : public IBStream
{
public:
    // Every write appends to this, so after one call it holds the whole JSON document.
    std::string text;

    tresult PLUGIN_API read (void*, int32, int32*) override { return kNotImplemented; }
    // Accepts every byte offered and reports it all written, so the writer never needs a second
    // call.
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        text.append (static_cast<const char*> (buffer), (size_t) numBytes);
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult PLUGIN_API seek (int64, int32, int64*) override { return kNotImplemented; }
    tresult PLUGIN_API tell (int64*) override { return kNotImplemented; }
    tresult PLUGIN_API queryInterface (const TUID, void**) override { return kNoInterface; }
    // addRef and release return a fixed count and free nothing, so the stream lives exactly as
    // long as its stack variable.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// Order matters: the compatibility test below reaches its class by index 2.
TEST (Vst3Module, ListsThreeClassesWithTheirIdsInOrder)
{
    const PluginModule module (bundle);
    const auto classes = module.readClasses();

    ASSERT_EQ (classes.size(), std::size (expectedClasses));
    for (size_t i = 0; i < classes.size(); ++i)
    {
        SCOPED_TRACE (expectedClasses[i].category);
        EXPECT_EQ (classes[i].category, expectedClasses[i].category);
        EXPECT_EQ (classes[i].subCategories, expectedClasses[i].subCategories);
        EXPECT_EQ (classes[i].name, "KelmDelay");
        EXPECT_EQ (std::memcmp (classes[i].classId.data(), expectedClasses[i].classId, 16), 0)
            << classes[i].classIdHex();
    }
}

TEST (Vst3Module, EveryClassCarriesTheSameDescriptionInAllThreeForms)
{
    const PluginModule module (bundle);
    // FUnknownPtr queries the factory for IPluginFactory3 and holds null if the query fails, which
    // the assertion turns into a stop instead of a crash.
    const FUnknownPtr<IPluginFactory3> factory (&module.getFactory());
    ASSERT_NE (factory, nullptr);

    PFactoryInfo factoryInfo;
    ASSERT_EQ (factory->getFactoryInfo (&factoryInfo), kResultOk);
    EXPECT_STREQ (factoryInfo.vendor, "Kelm Audio");
    // Exact equality, so kUnicode must be the only flag set; a discardable flag would fail here
    // too.
    EXPECT_EQ (factoryInfo.flags, PFactoryInfo::kUnicode);

    for (int32 index = 0; index < factory->countClasses(); ++index)
    {
        SCOPED_TRACE (index);
        PClassInfo info;
        PClassInfo2 info2;
        PClassInfoW infoW;
        ASSERT_EQ (factory->getClassInfo (index, &info), kResultOk);
        ASSERT_EQ (factory->getClassInfo2 (index, &info2), kResultOk);
        ASSERT_EQ (factory->getClassInfoUnicode (index, &infoW), kResultOk);

        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (info2.classFlags, 0u);
        EXPECT_STREQ (info2.vendor, "Kelm Audio");
        EXPECT_STREQ (info2.version, kelm::product::version) << "the version in VERSION";
        EXPECT_STREQ (info2.sdkVersion, kVstVersionString);

        // All three forms must name the same class ID for a given index.
        EXPECT_TRUE (FUnknownPrivate::iidEqual (info.cid, info2.cid) && FUnknownPrivate::iidEqual (info.cid, infoW.cid));
        EXPECT_STREQ (info.category, info2.category);
        EXPECT_STREQ (info2.subCategories, infoW.subCategories);
        // The Unicode name is a UTF-16 array and is converted before comparison.
        EXPECT_EQ (juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) infoW.name)),
                   "KelmDelay");
    }
}

TEST (Vst3Module, RefusesClassIndicesItDoesNotHave)
{
    const PluginModule module (bundle);
    const FUnknownPtr<IPluginFactory3> factory (&module.getFactory());
    PClassInfo info;
    PClassInfo2 info2;
    PClassInfoW infoW;

    // Covers both sides: below zero, exactly one past the last class, and far past it.
    for (const int32 index : { -1, factory->countClasses(), 1000 })
    {
        EXPECT_EQ (factory->getClassInfo (index, &info), kInvalidArgument);
        EXPECT_EQ (factory->getClassInfo2 (index, &info2), kInvalidArgument);
        EXPECT_EQ (factory->getClassInfoUnicode (index, &infoW), kInvalidArgument);
    }
}

TEST (Vst3Module, CompatibilityObjectNamesNoEarlierPlugin)
{
    const PluginModule module (bundle);
    auto& factory = module.getFactory();

    PClassInfo info;
    // Index 2 is the compatibility class, the third row of expectedClasses.
    ASSERT_EQ (factory.getClassInfo (2, &info), kResultOk);

    void* object = nullptr;
    ASSERT_EQ (factory.createInstance (info.cid, IPluginCompatibility_iid, &object), kResultOk);
    // Passing false adopts the reference that createInstance already added, so the object is
    // released exactly once when the pointer goes.
    const IPtr<IPluginCompatibility> compatibility (static_cast<IPluginCompatibility*> (object), false);

    StringStream stream;
    EXPECT_EQ (compatibility->getCompatibilityJSON (&stream), kResultOk);
    // An empty JSON array: the module declares no earlier plug-in that it replaces.
    EXPECT_EQ (stream.text, "[]");
    // A null stream must be refused, not dereferenced.
    EXPECT_EQ (compatibility->getCompatibilityJSON (nullptr), kInvalidArgument);

    void* unrelated = nullptr;
    // Asking the same class for an interface it lacks must fail with kNoInterface and leave the
    // out pointer null.
    EXPECT_EQ (factory.createInstance (info.cid, IPluginFactory::iid, &unrelated), kNoInterface);
    EXPECT_EQ (unrelated, nullptr);
}

// Hosts list the plug-in from the bundle's moduleinfo.json without loading the module, so it must
// say what the module says.
TEST (Vst3Module, ItsModuleInfoFileDescribesTheModule)
{
    juce::var info;
    const auto file = bundle.getChildFile ("Contents/Resources/moduleinfo.json");
    // A missing or malformed file gives an empty string or a parse error, either of which fails
    // here with the path shown.
    ASSERT_TRUE (juce::JSON::parse (file.loadFileAsString(), info).wasOk()) << file.getFullPathName();

    EXPECT_EQ (info["Name"].toString(), "KelmDelay");
    EXPECT_EQ (info["Version"].toString(), kelm::product::version);
    const auto& factoryInfo = info["Factory Info"];
    EXPECT_EQ (factoryInfo["Vendor"].toString(), "Kelm Audio");
    EXPECT_EQ (factoryInfo["URL"].toString(), kelm::product::website);
    EXPECT_TRUE ((bool) factoryInfo["Flags"]["Unicode"]);
    EXPECT_FALSE ((bool) factoryInfo["Flags"]["Classes Discardable"]);
    EXPECT_FALSE ((bool) factoryInfo["Flags"]["Component Non Discardable"]);
    ASSERT_TRUE (info["Compatibility"].isArray());
    // Must stay an empty list, matching the "[]" the compatibility object writes.
    EXPECT_EQ (info["Compatibility"].size(), 0) << "as the compatibility object says";

    const PluginModule module (bundle);
    const auto classes = module.readClasses();
    ASSERT_TRUE (info["Classes"].isArray());
    // The file must list as many classes as the loaded factory, in the same order, since entries
    // are matched by index.
    ASSERT_EQ ((size_t) info["Classes"].size(), classes.size());
    for (size_t i = 0; i < classes.size(); ++i)
    {
        SCOPED_TRACE (classes[i].category);
        const auto& written = info["Classes"][(int) i];
        EXPECT_EQ (written["CID"].toString(), classes[i].classIdText());
        EXPECT_EQ (written["Category"].toString(), classes[i].category);
        EXPECT_EQ (written["Name"].toString(), "KelmDelay");
        EXPECT_EQ (written["Vendor"].toString(), "Kelm Audio");
        EXPECT_EQ (written["Version"].toString(), kelm::product::version);
        EXPECT_EQ (written["SDKVersion"].toString(), kVstVersionString);
        // The SDK leaves the key out for a class without sub-categories.
        juce::StringArray subCategories;
        // The list is joined with "|" to compare with the factory's form, so ["Fx", "Delay"]
        // becomes "Fx|Delay"; an absent key yields "", as the compatibility class expects.
        if (const auto* list = written["Sub Categories"].getArray())
            for (const auto& subCategory : *list)
                subCategories.add (subCategory);
        EXPECT_EQ (subCategories.joinIntoString ("|"), expectedClasses[i].subCategories);
        EXPECT_EQ ((int) written["Class Flags"], 0);
        EXPECT_EQ ((int) written["Cardinality"], PClassInfo::kManyInstances);
    }
}

TEST (Vst3Module, ExportsItsThreeEntryPointsOnly)
{
    const auto library = PluginModule::libraryInBundle (bundle).getFullPathName();
    juce::ChildProcess nm;
    // -D reads the dynamic symbol table, --defined-only drops symbols the library imports, and
    // --format=just-symbols prints bare names, one per line.
    ASSERT_TRUE (nm.start (juce::StringArray { "nm", "-D", "--defined-only", "--format=just-symbols", library }));
    auto symbols = juce::StringArray::fromLines (nm.readAllProcessOutput().trim());
    // Case-sensitive sort, so the result can be compared with an alphabetical list.
    symbols.sort (false);
    EXPECT_EQ (symbols, juce::StringArray ({ "GetPluginFactory", "ModuleEntry", "ModuleExit" }));
}

TEST (Vst3Module, UnloadsWhenTheHostLetsGo)
{
    // A unique symbol from the standard library would pin the module in memory for good.
    const auto library = PluginModule::libraryInBundle (bundle).getFullPathName();
    {
        // The module is closed at the end of this scope, before the check below.
        const PluginModule module (bundle);
        ASSERT_EQ (module.readClasses().size(), std::size (expectedClasses));
    }
    // RTLD_NOLOAD returns a handle only if the library is still mapped, without loading it; a
    // non-null handle means it stayed.
    auto* stillLoaded = dlopen (library.toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ (stillLoaded, nullptr);
    // The probe itself raised the reference count, so it is dropped again.
    if (stillLoaded != nullptr)
        dlclose (stillLoaded);
}

TEST (Vst3Module, OnlyChoiceParametersAreLists)
{
    const kelm::test::RawVst3Instance plugin (bundle);
    auto& controller = plugin.getController();
    // The ParamID that the hosting layer assigns to the "sync" parameter, parsed from its text
    // form.
    const auto syncId = (Vst::ParamID) kelm::hosting::HostedPlugin::vst3IdForPluginId ("sync").getLargeIntValue();

    int lists = 0;
    for (int32 index = 0; index < controller.getParameterCount(); ++index)
    {
        Vst::ParameterInfo info {};
        ASSERT_EQ (controller.getParameterInfo (index, info), kResultOk);
        const bool isList = (info.flags & Vst::ParameterInfo::kIsList) != 0;
        // Each parameter must be a list exactly when it is sync, and sync must be one.
        EXPECT_EQ (isList, info.id == syncId) << index;
        lists += isList ? 1 : 0;
        if (info.id == syncId)
        {
            // A VST3 list's stepCount is its number of entries minus one, so sync offers 13
            // choices.
            EXPECT_EQ (info.stepCount, 12);
        }
    }
    EXPECT_EQ (lists, 1);
}

TEST (Vst3Module, SilenceFlagsCrossTheWrapperBothWays)
{
    // One instance gets silence as a host may mark it: every input channel flagged, the samples
    // left near zero. The other gets plain zeros, unmarked, and has to look. Both must play the
    // same samples and mark the same blocks silent, only blocks of exact zeros.
    constexpr int blockSize = 64;
    // Bit n marks channel n silent; 0b11 flags both channels of the stereo bus.
    constexpr uint64 bothChannels = 0b11;
    kelm::test::RawVst3Instance marked (bundle), unmarked (bundle);
    for (auto* plugin : { &marked, &unmarked })
        plugin->startProcessing (48000.0, blockSize);

    kelm::test::HostParameterChanges noChanges;
    const auto noise = kelm::test::noise (2, blockSize, 0.5f);
    juce::AudioBuffer<float> markedBlock (2, blockSize), unmarkedBlock (2, blockSize);
    int block = 0;
    // Processes one block of noise or of silence in both; returns the flags both set.
    const auto step = [&] (bool silent) {
        // The unmarked copy gets exact zeros when silent, so it can only find silence by looking
        // at the samples.
        unmarkedBlock.makeCopyOf (noise);
        if (silent)
            unmarkedBlock.clear();
        // The marked copy starts from the same samples, then for silence gets 1e-7 instead of
        // zeros: the plug-in must trust the flag, or its output would differ from the unmarked
        // one.
        markedBlock.makeCopyOf (unmarkedBlock);
        if (silent)
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (markedBlock.getWritePointer (channel), 1.0e-7f, blockSize);

        EXPECT_EQ (marked.process (markedBlock, noChanges, silent ? bothChannels : 0), kResultOk);
        EXPECT_EQ (unmarked.process (unmarkedBlock, noChanges), kResultOk);
        const auto flags = marked.getOutputSilenceFlags();
        EXPECT_EQ (flags, unmarked.getOutputSilenceFlags()) << "block " << block;
        // Channels are reported silent together or not at all.
        EXPECT_TRUE (flags == 0 || flags == bothChannels) << "block " << block;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto y = markedBlock.getSample (channel, i);
                EXPECT_EQ (y, unmarkedBlock.getSample (channel, i)) << "block " << block << " sample " << i;
                // A flagged output block must hold exact zeros, not merely quiet samples.
                if (flags != 0)
                {
                    EXPECT_EQ (y, 0.0f) << "block " << block << " sample " << i;
                }
            }
        ++block;
        return flags;
    };

    // Forty blocks of noise fill the delay line with echoes before the silence starts.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ (step (false), 0u);
    // While the echoes ring the output is not silent; once they have died to exact zeros and a
    // line length has passed, it is, and stays so.
    ASSERT_EQ (step (true), 0u);
    int blocksToIdle = 1;
    // The cap is 48000 * 120 / 64 = 90000 blocks, two minutes at 48 kHz, so a plug-in that never
    // goes idle ends the loop instead of hanging it.
    while (step (true) == 0 && blocksToIdle < 48000 * 120 / blockSize)
        ++blocksToIdle;
    // The loop ends on the first flagged block; this one must still be flagged, and it also fails
    // if the cap was reached.
    ASSERT_EQ (step (true), bothChannels) << "never idle";
    // (int) (2.6 * 48000) / 64 = 1950 blocks, so silence must not be reported within 2.6 seconds
    // of audio.
    EXPECT_GT (blocksToIdle, (int) (2.6 * 48000) / blockSize);

    // Sound wakes both, and the flags the host carries over from the call before are cleared.
    EXPECT_EQ (step (false), 0u);
    // Proves the noise came through rather than staying muted after idling.
    EXPECT_GT (markedBlock.getMagnitude (0, blockSize), 0.0f);
    // Flags are 0 again because the echoes of that noise block are still sounding, and a host's
    // earlier flags must not survive.
    EXPECT_EQ (step (true), 0u);
}
} // namespace
