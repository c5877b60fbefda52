#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace kelm::test
{
/** An LV2 plug-in driven straight through its descriptor, as a host's audio engine drives it,
    found by lilv in LV2_PATH: stereo audio, the control atom port with patch:Set messages for
    parameters, and the host's enable switch. Nothing of JUCE's hosting is in between. */
class RawLv2Instance
{
public:
    /** Instantiates and activates the plug-in; fails the calling test if it cannot. */
    RawLv2Instance (const std::string& uri, double sampleRate, int maxBlockSize);
    ~RawLv2Instance();

    /** Queues a patch:Set of a parameter, by the plug-in's ID, for the next run; toggles and
        choices go as the atom types the plug-in's description declares. */
    void setParameter (const std::string& id, float value);

    /** Queues a patch:Get, a host's request for every parameter's value, for the next run. */
    void requestValues();

    /** The values the plug-in sent in its last run, by parameter ID, from its patch:Set messages. */
    std::map<std::string, float> sentValues() const;

    /** The host's bypass switch: the lv2:enabled port. */
    void setEnabled (bool shouldBeEnabled) { enabled = shouldBeEnabled ? 1.0f : 0.0f; }

    /** What the plug-in last wrote to its latency port, in samples. */
    float getReportedLatency() const { return latency; }

    /** One run() on the buffer in place, with the queued messages. Besides the plug-in's own
        calls it only points the ports at the buffers and starts the next message sequence. */
    void run (juce::AudioBuffer<float>& buffer);

private:
    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri);
    LV2_URID map (const std::string& uri) { return mapUri (this, uri.c_str()); }
    uint32_t portIndex (const char* symbol) const;
    std::string rangeOf (const std::string& id) const;
    void startSequence();

    std::string pluginUri;
    std::vector<std::string> uris;
    LV2_URID_Map uridMap { this, mapUri };
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;

    /** Left and right in, then left and right out. */
    std::array<uint32_t, 4> audioPorts {};
    std::vector<uint8_t> input, output;
    LV2_Atom_Forge forge {};
    LV2_Atom_Forge_Frame sequence {};
    float enabled = 1.0f, freeWheeling = 0.0f;
    // Negative until the plug-in writes it.
    float latency = -1.0f;
    int32_t maxBlockLength = 0;
    std::vector<LV2_Options_Option> options;

    JUCE_DECLARE_NON_COPYABLE (RawLv2Instance)
};
} // namespace kelm::test
