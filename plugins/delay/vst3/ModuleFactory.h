#pragma once

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>

namespace kelm::plugins::kelmdelay
{
/** The factory the module exports. JUCE 7's wrapper factory lists the audio module and the
    edit controller; this one lists them unchanged and adds the plug-in compatibility class as
    the third, whose ID hosts store in their projects like the other two. Everything else is
    forwarded to JUCE's factory. */
class ModuleFactory : public Steinberg::IPluginFactory3
{
public:
    /** Takes over the caller's reference to JUCE's factory and returns the factory to export:
        a new ModuleFactory, or JUCE's own if it cannot be wrapped. */
    static Steinberg::IPluginFactory* wrap (Steinberg::IPluginFactory* juceFactory);

    virtual ~ModuleFactory() = default;

    Steinberg::tresult PLUGIN_API getFactoryInfo (Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 PLUGIN_API countClasses() override;
    Steinberg::tresult PLUGIN_API getClassInfo (Steinberg::int32 index, Steinberg::PClassInfo* info) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::FIDString cid, Steinberg::FIDString iid,
                                                  void** obj) override;
    Steinberg::tresult PLUGIN_API getClassInfo2 (Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
    Steinberg::tresult PLUGIN_API getClassInfoUnicode (Steinberg::int32 index,
                                                       Steinberg::PClassInfoW* info) override;
    Steinberg::tresult PLUGIN_API setHostContext (Steinberg::FUnknown* context) override;

    DECLARE_FUNKNOWN_METHODS

private:
    ModuleFactory (Steinberg::IPtr<Steinberg::IPluginFactory3> juceFactory, const Steinberg::PClassInfo2& audioModule,
                   const Steinberg::PClassInfoW& audioModuleW);

    template <typename Interface, typename ClassInfo>
    Steinberg::tresult describeClass (Steinberg::int32 index, ClassInfo* info, const ClassInfo& compatibility,
                                      Steinberg::tresult (PLUGIN_API Interface::*juceQuery) (Steinberg::int32,
                                                                                              ClassInfo*));

    Steinberg::IPtr<Steinberg::IPluginFactory3> juceFactory;
    Steinberg::int32 numJuceClasses;
    Steinberg::PClassInfo compatibilityInfo;
    Steinberg::PClassInfo2 compatibilityInfo2;
    Steinberg::PClassInfoW compatibilityInfoW;
};
} // namespace kelm::plugins::kelmdelay
