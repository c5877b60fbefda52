/*
 * Loads an LV2 plug-in through lilv and drives it with atom sequences built by hand. The
 * constructor maps URIs, instantiates the plug-in with the URID map, a maximum block length option
 * and the bounded-block feature, connects its ports and opens the first input sequence.
 * setParameter and requestValues then add events to that open sequence. run closes it, gives the
 * output room, runs the plug-in and opens a new sequence, and sentValues reads what the plug-in
 * wrote. The uris vector serves both the map given to the plug-in and the decoding in sentValues,
 * so every URID is its index in uris plus one.
 */
#include "RawLv2Instance.h"

#include <gtest/gtest.h>

#include <lv2/buf-size/buf-size.h>
#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>

#include <algorithm>

namespace kelm::test
{
namespace
{
    // Size of each atom buffer, 64 KiB; the events queued between two runs must fit in the input
    // buffer.
    constexpr size_t atomBufferBytes = 1 << 16;
    // The rdfs:range of a parameter's URI is what setParameter reads to choose the atom type of
    // the value it sends.
    constexpr auto rdfsRange = "http://www.w3.org/2000/01/rdf-schema#range";
} // namespace

LV2_URID RawLv2Instance::mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    // URIDs start at 1; 0 means none. Plug-ins map at instantiation, not in run().
    auto& known = static_cast<RawLv2Instance*> (handle)->uris;
    // A linear search over the URIs mapped so far. For example, mapping "a" gives 1, then "b"
    // gives 2, and "a" again gives 1.
    const auto found = std::find (known.begin(), known.end(), uri);
    if (found != known.end())
        return (LV2_URID) (found - known.begin()) + 1;
    known.emplace_back (uri);
    // After the push, the size of the vector is the new URI's position plus one, which is its
    // URID.
    return (LV2_URID) known.size();
}

RawLv2Instance::RawLv2Instance (const std::string& uri, double sampleRate, int maxBlockSize)
    : pluginUri (uri), world (lilv_world_new()), input (atomBufferBytes), output (atomBufferBytes),
      maxBlockLength (maxBlockSize)
{
    // Loads every bundle lilv can find, so the plug-in is looked up in the same place a host would
    // look.
    lilv_world_load_all (world);
    auto* uriNode = lilv_new_uri (world, uri.c_str());
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
    lilv_node_free (uriNode);
    // ADD_FAILURE marks the test as failed but does not end it, so the constructor returns with
    // instance still null. The destructor checks for that.
    if (plugin == nullptr)
    {
        ADD_FAILURE() << "no LV2 plug-in <" << uri << "> in LV2_PATH";
        return;
    }

    // One option gives maxBlockLength as an atom:Int and points at the member, so its value is
    // read from this object. The all-zero entry ends the list. The options vector and uridMap are
    // members, so they outlive the local LV2_Feature structs that point at them.
    options = { { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                  map (LV2_ATOM__Int), &maxBlockLength },
                { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    const LV2_Feature mapFeature { LV2_URID__map, &uridMap };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, options.data() };
    // The bounded-block feature has no data; it only tells the plug-in that the block length stays
    // within the maximum given in the options.
    const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

    instance = lilv_plugin_instantiate (plugin, sampleRate, features);
    if (instance == nullptr)
    {
        ADD_FAILURE() << "<" << uri << "> did not instantiate";
        return;
    }

    // The four symbols are listed in the same order as audioPorts: left in, right in, left out,
    // right out.
    const char* audioPortSymbols[] { "audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2" };
    for (size_t port = 0; port < audioPorts.size(); ++port)
        audioPorts[port] = portIndex (audioPortSymbols[port]);
    // The atom ports "in" and "out" get the two buffers. If a symbol is missing, portIndex has
    // already failed the test and returns 0.
    lilv_instance_connect_port (instance, portIndex ("in"), input.data());
    lilv_instance_connect_port (instance, portIndex ("out"), output.data());
    lilv_instance_connect_port (instance, portIndex ("enabled"), &enabled);
    lilv_instance_connect_port (instance, portIndex ("freeWheeling"), &freeWheeling);
    lilv_instance_connect_port (instance, portIndex ("latency"), &latency);
    // The forge must be set up with the same map the plug-in got before startSequence writes
    // through it, so both sides use the same URIDs.
    lv2_atom_forge_init (&forge, &uridMap);
    startSequence();
    // The plug-in is activated only after every port is connected.
    lilv_instance_activate (instance);
}

RawLv2Instance::~RawLv2Instance()
{
    // instance is null when the constructor returned early. The world is freed last, because the
    // plugin and the nodes belong to it.
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
    lilv_world_free (world);
}

// Looks the port up by its symbol. A missing port fails the test and gives index 0, so the caller
// goes on without crashing.
uint32_t RawLv2Instance::portIndex (const char* symbol) const
{
    auto* symbolNode = lilv_new_string (world, symbol);
    const auto* port = lilv_plugin_get_port_by_symbol (plugin, symbolNode);
    lilv_node_free (symbolNode);
    EXPECT_NE (port, nullptr) << "no port " << symbol;
    return port == nullptr ? 0 : lilv_port_get_index (plugin, port);
}

// For the ID "time", this looks up the subject <plugin URI>:time. It returns an empty string when
// the plug-in's data declares no range for it.
std::string RawLv2Instance::rangeOf (const std::string& id) const
{
    auto* parameter = lilv_new_uri (world, (pluginUri + ":" + id).c_str());
    auto* range = lilv_new_uri (world, rdfsRange);
    auto* type = lilv_world_get (world, parameter, range, nullptr);
    const std::string result = type == nullptr ? "" : lilv_node_as_uri (type);
    lilv_node_free (type);
    lilv_node_free (range);
    lilv_node_free (parameter);
    return result;
}

// Moves the forge back to the start of the input buffer and writes a sequence header with time
// unit 0. This drops everything queued before. The sequence frame stays open until run pops it.
void RawLv2Instance::startSequence()
{
    lv2_atom_forge_set_buffer (&forge, input.data(), input.size());
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);
}

// Each call adds one event at frame time 0: a patch:Set object whose property is the parameter's
// URID and whose value follows.
void RawLv2Instance::setParameter (const std::string& id, float value)
{
    const auto range = rangeOf (id);
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time (&forge, 0);
    lv2_atom_forge_object (&forge, &object, 0, map (LV2_PATCH__Set));
    lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
    lv2_atom_forge_urid (&forge, map (pluginUri + ":" + id));
    lv2_atom_forge_key (&forge, map (LV2_PATCH__value));
    // For a Bool range, 0.4 becomes false and 0.5 becomes true. For an Int range the value is
    // truncated, so 2.9 becomes 2. Any other range, including none, sends a Float.
    if (range == LV2_ATOM__Bool)
        lv2_atom_forge_bool (&forge, value >= 0.5f);
    else if (range == LV2_ATOM__Int)
        lv2_atom_forge_int (&forge, (int32_t) value);
    else
        lv2_atom_forge_float (&forge, value);
    lv2_atom_forge_pop (&forge, &object);
}

// A patch:Get object with no properties, which asks the plug-in for every parameter.
void RawLv2Instance::requestValues()
{
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time (&forge, 0);
    lv2_atom_forge_object (&forge, &object, 0, map (LV2_PATCH__Get));
    lv2_atom_forge_pop (&forge, &object);
}

std::map<std::string, float> RawLv2Instance::sentValues() const
{
    // Unlike map, this lookup never adds a URI, so it can be used from a const method. It returns
    // 0 for a URI that was never mapped, and 0 matches no real type, so such events are skipped.
    const auto find = [this] (const char* uri)
    {
        const auto found = std::find (uris.begin(), uris.end(), uri);
        return found == uris.end() ? 0u : (LV2_URID) (found - uris.begin()) + 1;
    };
    const auto prefix = pluginUri + ":";

    std::map<std::string, float> values;
    // The output buffer holds the sequence the plug-in wrote during the last run.
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (output.data());
    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (event->body.type != find (LV2_ATOM__Object) || object->body.otype != find (LV2_PATCH__Set))
            continue;

        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get (object, find (LV2_PATCH__property), &property, find (LV2_PATCH__value), &value, 0);
        if (property == nullptr || value == nullptr || property->type != find (LV2_ATOM__URID))
            continue;

        // The property's URID minus one is its index in uris, because every URID comes from
        // mapUri.
        const auto& uri = uris[reinterpret_cast<const LV2_Atom_URID*> (property)->body - 1];
        const auto* body = LV2_ATOM_BODY_CONST (value);
        // Any value that is not a Float is read as an int32. That covers Int, and also Bool, whose
        // atom body is an int32, so toggles come back as 0 or 1.
        const auto number = value->type == find (LV2_ATOM__Float) ? *static_cast<const float*> (body)
                                                                  : (float) *static_cast<const int32_t*> (body);
        // Keeps only properties under the plug-in's URI and removes that prefix, so "<plugin
        // URI>:mix" becomes "mix".
        if (uri.rfind (prefix, 0) == 0)
            values[uri.substr (prefix.size())] = number;
    }
    return values;
}

void RawLv2Instance::run (juce::AudioBuffer<float>& buffer)
{
    // The plug-in writes its messages into the output, whose size says how much room it has.
    auto* outputSequence = reinterpret_cast<LV2_Atom*> (output.data());
    // The size tells the plug-in how much room it has to write. LV2_Atom is two uint32 fields, so
    // the room is 65536 − 8 = 65528 bytes.
    outputSequence->size = (uint32_t) (output.size() - sizeof (LV2_Atom));
    outputSequence->type = 0;

    // The ports are connected again on every run because the buffer can change between calls. port
    // % 2 puts in_1 and out_1 on channel 0, and in_2 and out_2 on channel 1, so the plug-in works
    // on the buffer in place. The buffer needs at least two channels.
    for (size_t port = 0; port < audioPorts.size(); ++port)
        lilv_instance_connect_port (instance, audioPorts[port], buffer.getWritePointer ((int) port % 2));

    // Popping the frame writes the sequence's final size so the plug-in sees every queued event.
    // startSequence then empties the queue for the next run.
    lv2_atom_forge_pop (&forge, &sequence);
    lilv_instance_run (instance, (uint32_t) buffer.getNumSamples());
    startSequence();
}
} // namespace kelm::test
