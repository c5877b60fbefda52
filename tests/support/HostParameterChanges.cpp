/*
 * Stores one block's parameter changes in fixed arrays: up to eight queues, each with up to eight
 * points. add finds or claims the queue for an ID and appends a point to it. clear only resets the
 * queue count; a queue's point count is reset when that queue is claimed again.
 */
#include "HostParameterChanges.h"

namespace kelm::test
{
using namespace Steinberg;

void HostParameterChanges::add (Vst::ParamID id, int32 sampleOffset, double normalisedValue)
{
    int32 index = 0;
    // A ninth parameter gets no queue, and a ninth point is refused by addPoint; either way the
    // change is dropped silently.
    if (auto* queue = addParameterData (id, index))
        queue->addPoint (sampleOffset, normalisedValue, index);
}

void HostParameterChanges::clear()
{
    numQueues = 0;
}

int32 PLUGIN_API HostParameterChanges::getParameterCount()
{
    return numQueues;
}

Vst::IParamValueQueue* PLUGIN_API HostParameterChanges::getParameterData (int32 index)
{
    return index >= 0 && index < numQueues ? &queues[(size_t) index] : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API HostParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
{
    // A repeated ID reuses its queue, so add (5, 0, 0.2) then add (5, 64, 0.3) yields one queue
    // with two points.
    for (index = 0; index < numQueues; ++index)
        if (queues[(size_t) index].id == id)
            return &queues[(size_t) index];

    if (numQueues == (int32) queues.size())
        return nullptr;

    auto& queue = queues[(size_t) numQueues];
    queue.id = id;
    queue.numPoints = 0;
    index = numQueues++;
    return &queue;
}

tresult PLUGIN_API HostParameterChanges::queryInterface (const TUID, void** object)
{
    *object = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API HostParameterChanges::Queue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    if (index < 0 || index >= numPoints)
        return kInvalidArgument;

    sampleOffset = offsets[(size_t) index];
    value = values[(size_t) index];
    return kResultOk;
}

tresult PLUGIN_API HostParameterChanges::Queue::addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index)
{
    if (numPoints == (int32) values.size())
        return kResultFalse;

    index = numPoints++;
    offsets[(size_t) index] = sampleOffset;
    values[(size_t) index] = value;
    return kResultOk;
}

tresult PLUGIN_API HostParameterChanges::Queue::queryInterface (const TUID, void** object)
{
    *object = nullptr;
    return kNoInterface;
}
} // namespace kelm::test
