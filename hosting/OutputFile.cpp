/*
 * Writes a file atomically through a JUCE temporary file placed beside the target and replaces the
 * target only on commit. The constructor checks the target's folder before the temporary file is
 * set up.
 */
#include "OutputFile.h"

#include "HostError.h"

namespace kelm::hosting
{
namespace
{
    // Validates the target and passes it through unchanged, so the checks run in the member
    // initialiser before TemporaryFile is constructed.
    const juce::File& existingFolderOf (const juce::File& target)
    {
        if (! target.getParentDirectory().isDirectory())
            throw HostError ("cannot write '" + target.getFullPathName().toStdString() + "': no such folder");
        if (target.isDirectory())
            throw HostError ("cannot write '" + target.getFullPathName().toStdString() + "': it is a folder");
        return target;
    }
} // namespace

OutputFile::OutputFile (const juce::File& file) : target (file), temporary (existingFolderOf (file)) {}

void OutputFile::commit()
{
    if (! temporary.overwriteTargetFileWithTemporary())
        throw HostError ("cannot write '" + target.getFullPathName().toStdString() + "'");
}
} // namespace kelm::hosting
