/*
 * Implements a component handler that accepts every edit, restart and dirty call with success and
 * records it. HostCall objects mark, per thread, which host call is running. Nested HostCalls
 * stack: each remembers the outer name and restores it when it ends. Each callback goes through
 * noteCall. noteCall always bumps the atomic count, and only when the calling thread is inside a
 * HostCall does it append a described entry under the mutex.
 */
#include "GuardedComponentHandler.h"

namespace kelm::test
{
using namespace Steinberg;

namespace
{
    // This is per thread, so a call from another thread while the host is inside a call is counted
    // but not listed as inside.
    thread_local const char* currentHostCall = nullptr;
} // namespace

GuardedComponentHandler::HostCall::HostCall (const char* name) : outerCall (currentHostCall)
{
    currentHostCall = name;
}

GuardedComponentHandler::HostCall::~HostCall() { currentHostCall = outerCall; }

std::vector<std::string> GuardedComponentHandler::getCallsFromInside() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return callsFromInside;
}

void GuardedComponentHandler::noteCall (const char* method)
{
    ++callCount;
    if (currentHostCall == nullptr)
        return;

    const std::lock_guard<std::mutex> guard (lock);
    callsFromInside.push_back (std::string (method) + " inside " + currentHostCall);
}

tresult PLUGIN_API GuardedComponentHandler::beginEdit (Vst::ParamID)
{
    noteCall ("beginEdit");
    return kResultOk;
}

tresult PLUGIN_API GuardedComponentHandler::performEdit (Vst::ParamID, Vst::ParamValue)
{
    noteCall ("performEdit");
    return kResultOk;
}

tresult PLUGIN_API GuardedComponentHandler::endEdit (Vst::ParamID)
{
    noteCall ("endEdit");
    return kResultOk;
}

tresult PLUGIN_API GuardedComponentHandler::restartComponent (int32)
{
    noteCall ("restartComponent");
    return kResultOk;
}

tresult PLUGIN_API GuardedComponentHandler::setDirty (TBool)
{
    noteCall ("setDirty");
    return kResultOk;
}

tresult PLUGIN_API GuardedComponentHandler::requestOpenEditor (FIDString)
{
    noteCall ("requestOpenEditor");
    return kResultOk;
}

tresult PLUGIN_API GuardedComponentHandler::startGroupEdit()
{
    noteCall ("startGroupEdit");
    return kResultOk;
}

tresult PLUGIN_API GuardedComponentHandler::finishGroupEdit()
{
    noteCall ("finishGroupEdit");
    return kResultOk;
}

tresult PLUGIN_API GuardedComponentHandler::queryInterface (const TUID iid, void** object)
{
    if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler2::iid))
    {
        *object = static_cast<Vst::IComponentHandler2*> (this);
        return kResultOk;
    }
    // FUnknown is answered through the IComponentHandler base, since a direct cast to FUnknown
    // would be ambiguous with two bases that both derive from it.
    if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
    {
        *object = static_cast<Vst::IComponentHandler*> (this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}
} // namespace kelm::test
