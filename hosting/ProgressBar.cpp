/*
 * Draws a text progress bar on stderr and rewrites the same line with a carriage return. It draws
 * only when asked to and when stderr is a terminal.
 */
#include "ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace kelm::hosting
{
namespace
{
    constexpr int barWidth = 40;
}

ProgressBar::ProgressBar (bool wanted) : visible (wanted && isatty (STDERR_FILENO) != 0) {}

ProgressBar::~ProgressBar()
{
    // shownPercent stays -1 until a bar is drawn, so the closing newline is written only if a bar
    // exists.
    if (visible && shownPercent >= 0)
        std::fputs ("\n", stderr);
}

void ProgressBar::update (double fraction)
{
    // The percentage is truncated, so 0.999 shows 99%; the line is redrawn only when the shown
    // number changes.
    const auto percent = juce::jlimit (0, 100, (int) (fraction * 100.0));
    if (! visible || percent == shownPercent)
        return;

    shownPercent = percent;
    // Example: 50% fills 20 of the 40 cells.
    const auto filled = percent * barWidth / 100;
    std::fprintf (stderr, "\rrendering [%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                  std::string ((size_t) (barWidth - filled), '.').c_str(), percent);
    std::fflush (stderr);
}
} // namespace kelm::hosting
