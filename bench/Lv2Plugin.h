#pragma once

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <map>
#include <string>
#include <vector>

namespace kelm::bench
{
/** An LV2 plug-in loaded through lilv, every control at its default, run on a stereo block in
    place. Only what the peer benchmark needs: audio and control ports, and a URID map. */
class Lv2Plugin
{
public:
    /** Throws std::runtime_error when the plug-in is not installed or cannot be instantiated. */
    Lv2Plugin (const char* uri, double sampleRate, int maxBlockSize);
    ~Lv2Plugin();

    void process (float* left, float* right, int numFrames);

    /** Symbol and default of every control input, for the report. */
    std::vector<std::pair<std::string, float>> describeControls() const;

private:
    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri);

    LilvWorld* world = nullptr;
    LilvInstance* instance = nullptr;
    std::map<std::string, unsigned> uris;
    LV2_URID_Map map { this, mapUri };
    LV2_Feature mapFeature { LV2_URID__map, &map };
    std::vector<float> controls;
    std::vector<std::pair<std::string, unsigned>> controlInputs;
    std::vector<unsigned> audioInputs, audioOutputs;
    std::vector<float> inputLeft, inputRight;
    std::vector<unsigned char> emptySequence;
};
} // namespace kelm::bench
