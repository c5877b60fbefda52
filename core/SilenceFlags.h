#pragma once

namespace kelm::core
{
/** How a plug-in wrapper passes a host's silence flags to the processor and back: a host skips
    what follows a plug-in whose output it knows to be silent, and the processor need not scan an
    input the host marked silent. The wrapper finds it once per instance; audio thread only. */
class SilenceFlags
{
public:
    /** Before a block: the host marked every input channel silent. Such a buffer counts as
        zeros; hosts are only asked to fill it with values near zero. Holds for that one block. */
    virtual void setInputMarkedSilent (bool marked) noexcept = 0;

    /** After a block: its whole output is zeros because the processor had nothing to play. */
    virtual bool isOutputSilent() const noexcept = 0;

protected:
    ~SilenceFlags() = default;
};
} // namespace kelm::core
