/*
 * Holds rows with the header first, and prints each column as wide as its longest cell plus two
 * spaces.
 */
#include "TextTable.h"

namespace kelm::kelmhost
{
TextTable::TextTable (juce::StringArray header) { rows.push_back (std::move (header)); }

void TextTable::addRow (juce::StringArray cells) { rows.push_back (std::move (cells)); }

juce::String TextTable::toString() const
{
    // Rows may hold different numbers of cells, so a width is added whenever a longer row appears.
    // For example, "ID" and "gain" give the first column width 4, and "ID" is padded to 6.
    std::vector<int> widths;
    for (const auto& row : rows)
        for (int column = 0; column < row.size(); ++column)
        {
            if ((size_t) column >= widths.size())
                widths.push_back (0);
            widths[(size_t) column] = juce::jmax (widths[(size_t) column], row[column].length());
        }

    juce::String text;
    for (const auto& row : rows)
    {
        juce::String line ("  ");
        for (int column = 0; column < row.size(); ++column)
            line << row[column].paddedRight (' ', widths[(size_t) column] + 2);
        // Trimming drops the padding after each line's last cell.
        text << line.trimEnd() << "\n";
    }
    return text;
}
} // namespace kelm::kelmhost
