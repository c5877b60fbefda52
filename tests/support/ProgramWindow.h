#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>

namespace kelm::test
{
/** The top-level window of another process on the X display ($DISPLAY), found by the process ID
    that the toolkit stores on it, and read and closed the way a window manager does. */
class ProgramWindow
{
public:
    struct Size
    {
        int width = 0;
        int height = 0;
    };

    /** Makes the display ready for a program's window as a window manager would. Throws
        kelm::hosting::HostError if there is no X display to open. */
    ProgramWindow();
    ~ProgramWindow();

    /** Waits for a mapped top-level window of the process; false if none shows within the time. */
    bool waitForWindowOf (pid_t pid, std::chrono::milliseconds timeout);

    std::string title() const;
    Size size() const;
    void* nativeHandle() const { return reinterpret_cast<void*> (window); }

    /** A left click at a point of the window, as the mouse makes it: the pointer moves there
        and the button goes down and up, through the X server's test extension. */
    void click (int x, int y) const;

    /** What a click on a window manager's close button sends: WM_DELETE_WINDOW. */
    void requestClose() const;

private:
    unsigned long findWindowOf (pid_t pid) const;

    void* display = nullptr;
    unsigned long protocolsAtom = 0;
    unsigned long deleteWindowAtom = 0;
    unsigned long window = 0;

    ProgramWindow (const ProgramWindow&) = delete;
    ProgramWindow& operator= (const ProgramWindow&) = delete;
};
} // namespace kelm::test
