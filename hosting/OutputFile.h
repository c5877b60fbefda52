#pragma once

#include <juce_core/juce_core.h>

namespace kelm::hosting
{
/** A file that appears whole or not at all: written next to its target under a temporary
    name and renamed by commit. Dropped without commit, the temporary file is deleted. */
class OutputFile
{
public:
    /** Throws HostError if the target's folder does not exist. */
    explicit OutputFile (const juce::File& target);

    const juce::File& getTarget() const { return target; }

    /** Where to write until commit. */
    const juce::File& getFile() const { return temporary.getFile(); }

    /** Throws HostError if the target cannot be replaced. */
    void commit();

private:
    juce::File target;
    juce::TemporaryFile temporary;
};
} // namespace kelm::hosting
