/*
 * Opens an audio file with JUCE's basic formats and serves it block by block during a render.
 * openForReading is a static check that any file path can use, turning a missing or unopenable
 * file into a HostError that names it. The constructor hands that stream to a format reader and
 * accepts only one or two channels. source returns a lambda that reads from that reader, so it
 * must not outlive the object.
 */
#include "InputFile.h"

#include "HostError.h"

namespace kelm::hosting
{
std::unique_ptr<juce::FileInputStream> InputFile::openForReading (const juce::File& file)
{
    const auto name = "'" + file.getFullPathName().toStdString() + "'";
    // Tested before opening so a missing file is reported as "no such file".
    if (! file.existsAsFile())
        throw HostError ("cannot read " + name + ": no such file");

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (stream->failedToOpen())
        throw HostError ("cannot read " + name + ": " + stream->getStatus().getErrorMessage().toStdString());
    return stream;
}

InputFile::InputFile (const juce::File& file)
{
    const auto name = "'" + file.getFullPathName().toStdString() + "'";
    formats.registerBasicFormats();
    // The stream passes into createReaderFor; a null reader means no registered format recognised
    // the data.
    reader.reset (formats.createReaderFor (openForReading (file)));
    if (reader == nullptr)
        throw HostError (name + " is not an audio file (" + formats.getWildcardForAllFormats().toStdString() + ")");

    // Rejects files with no channels as well as those with more than two.
    if (reader->numChannels != 1 && reader->numChannels != 2)
        throw HostError (name + " has " + std::to_string (reader->numChannels)
                         + " channels; kelmhost renders mono or stereo");
}

Renderer::Source InputFile::source()
{
    return [this] (juce::AudioBuffer<float>& block, juce::int64 position)
    {
        // A block that starts at or past the end of the file is not written to.
        if (position < reader->lengthInSamples)
            reader->read (&block, 0, block.getNumSamples(), position, true, true);
    };
}
} // namespace kelm::hosting
