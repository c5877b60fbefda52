#pragma once

#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <array>

namespace kelm::test
{
/** The parameter changes a host hands to one process call, in fixed storage, so that a test
    counting allocations on the audio thread counts none of its own. */
class HostParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    /** Adds a point for a parameter, at most eight parameters and eight points each per block. */
    void add (Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, double normalisedValue);

    /** Forgets every change, for the next block. */
    void clear();

    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
                                                                   Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    /** One parameter's points within the block. */
    class Queue : public Steinberg::Vst::IParamValueQueue
    {
    public:
        Steinberg::Vst::ParamID id = 0;
        Steinberg::int32 numPoints = 0;

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return numPoints; }
        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                                Steinberg::Vst::ParamValue& value) override;
        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                                Steinberg::int32& index) override;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        std::array<Steinberg::int32, 8> offsets {};
        std::array<Steinberg::Vst::ParamValue, 8> values {};
    };

    std::array<Queue, 8> queues;
    Steinberg::int32 numQueues = 0;
};
} // namespace kelm::test
