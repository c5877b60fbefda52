/*
 * Loads an LV2 plug-in through lilv, connects each control port to its own slot holding the port's
 * default, gives atom ports an empty event sequence and leaves other ports unconnected, then runs
 * it in place on stereo blocks. mapUri hands the plug-in URIDs from a map that the object owns.
 * process copies the caller's channels into the object's input buffers and reconnects the four
 * audio ports before each run. The constructor throws when the plug-in is missing, cannot be
 * instantiated or is not stereo in and out.
 */
#include "Lv2Plugin.h"

#include <lv2/atom/atom.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace kelm::bench
{
LV2_URID Lv2Plugin::mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    auto& uris = static_cast<Lv2Plugin*> (handle)->uris;
    // emplace keeps an existing entry, so a repeated URI gets back its first id; new ids count up
    // from 1 (the first URI gets 1, the second 2), which keeps 0, the id LV2 reserves for no URID,
    // unused.
    return uris.emplace (uri, (unsigned) uris.size() + 1).first->second;
}

Lv2Plugin::Lv2Plugin (const char* uri, double sampleRate, int maxBlockSize)
    : inputLeft ((size_t) maxBlockSize), inputRight ((size_t) maxBlockSize), emptySequence (64, 0)
{
    world = lilv_world_new();
    lilv_world_load_all (world);
    auto* pluginUri = lilv_new_uri (world, uri);
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri);
    lilv_node_free (pluginUri);
    if (plugin == nullptr)
        throw std::runtime_error (std::string ("LV2 plug-in not installed: ") + uri);

    // The feature list ends with a null pointer, as LV2 requires; the URID map is the only feature
    // offered.
    const LV2_Feature* features[] = { &mapFeature, nullptr };
    instance = lilv_plugin_instantiate (plugin, sampleRate, features);
    if (instance == nullptr)
        throw std::runtime_error (std::string ("cannot instantiate ") + uri);

    const auto ports = lilv_plugin_get_num_ports (plugin);
    // Prefilled with NaN, so a port without a default can be recognised below and set to 0.
    std::vector<float> defaults (ports, NAN);
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
    // controls is sized once, here, before any port is connected, so the addresses handed to the
    // instance stay valid for its whole life.
    controls.assign (ports, 0.0f);

    auto* audioClass = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
    auto* controlClass = lilv_new_uri (world, LILV_URI_CONTROL_PORT);
    auto* inputClass = lilv_new_uri (world, LILV_URI_INPUT_PORT);
    auto* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
    // An empty event sequence for any atom port: the plug-in reads no events from it.
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (emptySequence.data());
    sequence->atom.type = mapUri (this, LV2_ATOM__Sequence);
    // A sequence with no events: the atom's size covers only the body header and none of the
    // events that would follow it.
    sequence->atom.size = sizeof (LV2_Atom_Sequence_Body);

    for (unsigned index = 0; index < ports; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        const auto isInput = lilv_port_is_a (plugin, port, inputClass);
        if (lilv_port_is_a (plugin, port, audioClass))
            (isInput ? audioInputs : audioOutputs).push_back (index);
        else if (lilv_port_is_a (plugin, port, controlClass))
        {
            controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
            // Output controls get a slot too, so the plug-in has somewhere to write them; only
            // inputs are listed for the report.
            lilv_instance_connect_port (instance, index, &controls[index]);
            if (isInput)
                controlInputs.emplace_back (lilv_node_as_string (lilv_port_get_symbol (plugin, port)), index);
        }
        else if (lilv_port_is_a (plugin, port, atomClass))
            lilv_instance_connect_port (instance, index, emptySequence.data());
        else
            lilv_instance_connect_port (instance, index, nullptr);
    }
    for (auto* node : { audioClass, controlClass, inputClass, atomClass })
        lilv_node_free (node);
    // Checked after the loop, because only then are all audio ports counted.
    if (audioInputs.size() != 2 || audioOutputs.size() != 2)
        throw std::runtime_error (std::string (uri) + " is not stereo in and out");

    // Activated only once every port other than audio has been connected; the audio ports are
    // connected in process.
    lilv_instance_activate (instance);
}

Lv2Plugin::~Lv2Plugin()
{
    if (instance != nullptr)
    {
        // The instance is deactivated before it is freed; the world goes last because the instance
        // was created from it.
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
    lilv_world_free (world);
}

void Lv2Plugin::process (float* left, float* right, int numFrames)
{
    // Separate input buffers, as a host gives a plug-in that has not declared in-place work.
    std::copy (left, left + numFrames, inputLeft.data());
    std::copy (right, right + numFrames, inputRight.data());
    // Reconnected on every call, since the output pointers belong to the caller and can change
    // from block to block.
    lilv_instance_connect_port (instance, audioInputs[0], inputLeft.data());
    lilv_instance_connect_port (instance, audioInputs[1], inputRight.data());
    lilv_instance_connect_port (instance, audioOutputs[0], left);
    lilv_instance_connect_port (instance, audioOutputs[1], right);
    lilv_instance_run (instance, (uint32_t) numFrames);
}

std::vector<std::pair<std::string, float>> Lv2Plugin::describeControls() const
{
    std::vector<std::pair<std::string, float>> described;
    for (const auto& [symbol, index] : controlInputs)
        described.emplace_back (symbol, controls[index]);
    return described;
}
} // namespace kelm::bench
