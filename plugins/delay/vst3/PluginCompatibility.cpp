/*
 * Implements the object ModuleFactory::createInstance builds for the compatibility class:
 * getCompatibilityJSON writes the two bytes of an empty JSON array to the host's stream and
 * reports success only when both were written.
 */
#include "PluginCompatibility.h"

namespace Steinberg
{
DEF_CLASS_IID (IPluginCompatibility)
}

namespace kelm::plugins::kelmdelay
{
using namespace Steinberg;

PluginCompatibility::PluginCompatibility()
{
    FUNKNOWN_CTOR
}

tresult PLUGIN_API PluginCompatibility::getCompatibilityJSON (IBStream* stream)
{
    if (stream == nullptr)
        return kInvalidArgument;

    char emptyList[] = "[]";
    const auto size = static_cast<int32> (sizeof (emptyList) - 1);
    int32 written = 0;

    if (stream->write (emptyList, size, &written) != kResultOk || written != size)
        return kResultFalse;

    return kResultOk;
}

IMPLEMENT_FUNKNOWN_METHODS (PluginCompatibility, IPluginCompatibility, IPluginCompatibility::iid)
} // namespace kelm::plugins::kelmdelay
