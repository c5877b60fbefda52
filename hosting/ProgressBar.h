#pragma once

#include <juce_core/juce_core.h>

namespace kelm::hosting
{
/** A one-line bar on stderr, redrawn in place. Silent unless stderr is a terminal, so logs and
    pipes stay clean. */
class ProgressBar
{
public:
    explicit ProgressBar (bool wanted);
    ~ProgressBar();

    void update (double fraction);

private:
    bool visible;
    int shownPercent = -1;
};
} // namespace kelm::hosting
