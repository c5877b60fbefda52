#pragma once

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>

// The VST3 SDK that ships with JUCE 7.0.5 (3.7.2) predates this interface; it is declared here
// exactly as later SDKs (3.7.5 on) declare it. Remove this header once the bundled SDK has it.
namespace Steinberg
{
/** Lets a module without a moduleinfo.json tell hosts which earlier plug-ins its classes replace. */
class IPluginCompatibility : public FUnknown
{
public:
    /** Writes the UTF-8 JSON compatibility description into the stream. */
    virtual tresult PLUGIN_API getCompatibilityJSON (IBStream* stream) = 0;

    static const FUID iid;
};

DECLARE_CLASS_IID (IPluginCompatibility, 0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6)

#define kPluginCompatibilityClass "Plugin Compatibility Class"
} // namespace Steinberg
