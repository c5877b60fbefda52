#pragma once

#include <pluginterfaces/gui/iplugview.h>

#include <utility>
#include <vector>

namespace kelm::test
{
/** What a Linux host gives a plug-in's view: a window on the X display to embed in, and the
    host's run loop. The plug-in registers its file descriptors and timers here, and from then on
    the host serves them, on its own thread, between its calls into the plug-in: pump() is one
    round of a DAW's GUI loop. */
class HostPlugFrame : public Steinberg::IPlugFrame,
                      public Steinberg::Linux::IRunLoop
{
public:
    /** Throws kelm::hosting::HostError without an X display. */
    HostPlugFrame();
    ~HostPlugFrame();

    void* windowHandle() const { return reinterpret_cast<void*> (window); }

    /** Whether the plug-in has handed its work to this run loop. */
    bool servesPlugin() const { return ! eventHandlers.empty(); }

    /** Serves every registered descriptor that is ready and every timer, once. */
    void pump();

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    // Owned by the test, which outlives the plug-in's references.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    void* display = nullptr;
    unsigned long window = 0;
    std::vector<std::pair<Steinberg::Linux::IEventHandler*, Steinberg::Linux::FileDescriptor>> eventHandlers;
    std::vector<Steinberg::Linux::ITimerHandler*> timers;

    HostPlugFrame (const HostPlugFrame&) = delete;
    HostPlugFrame& operator= (const HostPlugFrame&) = delete;
};
} // namespace kelm::test
