#pragma once

#include "IPluginCompatibility.h"

namespace kelm::plugins::kelmdelay
{
/** The object behind the module's compatibility class. KelmDelay replaces no earlier plug-in,
    so it answers with an empty list. */
class PluginCompatibility : public Steinberg::IPluginCompatibility
{
public:
    PluginCompatibility();
    virtual ~PluginCompatibility() = default;

    Steinberg::tresult PLUGIN_API getCompatibilityJSON (Steinberg::IBStream* stream) override;

    DECLARE_FUNKNOWN_METHODS
};
} // namespace kelm::plugins::kelmdelay
