#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace kelm::kelmhost
{
/** Rows of cells printed in aligned columns, with a header row. */
class TextTable
{
public:
    explicit TextTable (juce::StringArray header);

    void addRow (juce::StringArray cells);

    /** Each line indented by two spaces and ending in a newline. */
    juce::String toString() const;

private:
    std::vector<juce::StringArray> rows;
};
} // namespace kelm::kelmhost
