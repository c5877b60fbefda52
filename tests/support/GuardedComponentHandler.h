#pragma once

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace kelm::test
{
/** A host's component handler that notes every call the plug-in makes back into the host, and
    every such call made from inside one of the host's own calls into the plug-in on the same
    thread (Ardour 7.3 deadlocks on those: it holds a lock while it calls). The plug-in may call
    from its own message thread, so everything here is thread-safe. */
class GuardedComponentHandler : public Steinberg::Vst::IComponentHandler,
                                public Steinberg::Vst::IComponentHandler2
{
public:
    /** Marks the calling thread as inside the named host call while it lives. */
    class HostCall
    {
    public:
        explicit HostCall (const char* name);
        ~HostCall();

        HostCall (const HostCall&) = delete;
        HostCall& operator= (const HostCall&) = delete;

    private:
        const char* outerCall;
    };

    /** "restartComponent inside setComponentState" for each call made from inside a host call. */
    std::vector<std::string> getCallsFromInside() const;

    /** Every call made, from inside a host call or not. */
    int getCallCount() const { return callCount.load(); }

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override;
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override;
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override;
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;

    Steinberg::tresult PLUGIN_API setDirty (Steinberg::TBool) override;
    Steinberg::tresult PLUGIN_API requestOpenEditor (Steinberg::FIDString) override;
    Steinberg::tresult PLUGIN_API startGroupEdit() override;
    Steinberg::tresult PLUGIN_API finishGroupEdit() override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    // Owned by the test, which outlives the plug-in's references.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    void noteCall (const char* method);

    mutable std::mutex lock;
    std::vector<std::string> callsFromInside;
    std::atomic<int> callCount { 0 };
};
} // namespace kelm::test
