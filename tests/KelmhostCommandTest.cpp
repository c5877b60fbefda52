/*
 * Runs the built kelmhost program as a child process against the KelmDelay bundle and checks what
 * users see. Every bad argument, file or command must give exit code 2 with a single line starting
 * "kelmhost: ". The test also checks the class IDs and parameters that info prints, and the WAV
 * and PNG files that render writes. Each fixture test works in a fresh temporary folder that
 * TearDown deletes, and reads files back with JUCE's audio and image formats.
 */
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

// The kelmhost program as users run it.
namespace
{
// The bundle path and the program path both come from compile definitions.
const juce::String bundle (KELM_DELAY_BUNDLE);

struct Run
{
    int exitCode = -1;
    juce::String output;
};

// exitCode stays -1 when the program cannot start or waitForProcessToFinish gives up after 30
// seconds; the output is read in full before the wait.
Run kelmhost (const juce::StringArray& arguments)
{
    juce::StringArray command { KELMHOST_BINARY };
    command.addArray (arguments);

    juce::ChildProcess process;
    if (! process.start (command))
        return {};
    Run run;
    run.output = process.readAllProcessOutput();
    if (process.waitForProcessToFinish (30000))
        run.exitCode = (int) process.getExitCode();
    return run;
}

class KelmhostCommand : public testing::Test
{
protected:
    // A unique path that SetUp turns into a directory; out lies inside it and is not created by
    // SetUp.
    juce::TemporaryFile folder;
    juce::File out;

    void SetUp() override
    {
        ASSERT_TRUE (folder.getFile().createDirectory());
        out = folder.getFile().getChildFile ("out.wav");
    }

    void TearDown() override { folder.getFile().deleteRecursively(); }

    juce::File writeFile (const juce::String& name, const juce::String& content)
    {
        auto file = folder.getFile().getChildFile (name);
        file.replaceWithText (content);
        return file;
    }

    std::unique_ptr<juce::AudioFormatReader> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // The reader takes the stream and deletes it if opening fails; the result is null when the
        // file is not a readable WAV.
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
    }
};

TEST_F (KelmhostCommand, ProblemsGiveOneLineExitTwoAndNoOutputFile)
{
    const auto notAudio = writeFile ("notes.wav", "these are not samples");
    // Four bytes of a RIFF header, made unreadable by removing every permission, to reach the
    // error for a file that exists but cannot be opened.
    const auto unreadable = writeFile ("locked.wav", "RIFF");
    ASSERT_EQ (std::system (("chmod 000 '" + unreadable.getFullPathName() + "'").toRawUTF8()), 0);

    struct Case
    {
        juce::StringArray extra;
        const char* problem;
    };
    const Case cases[] = {
        { { "--set", "colour=1" }, "unknown parameter 'colour'" },
        { { "--set", "time=5000" }, "out of range" },
        { { "--set", "sync=1/5" }, "not one of" },
        { { "--set", "mix" }, "--set needs ID=VALUE" },
        { { "--in", folder.getFile().getChildFile ("missing.wav").getFullPathName() }, "no such file" },
        { { "--in", unreadable.getFullPathName() }, "cannot read" },
        { { "--in", notAudio.getFullPathName() }, "is not an audio file" },
        { { "--sr", "7999" }, "--sr must be a number from 8000 to 384000" },
        { { "--sr", "384001" }, "--sr must be" },
        { { "--block", "0" }, "--block must be" },
        { { "--block", "65537" }, "--block must be" },
        { { "--block", "12.5" }, "--block must be a whole number" },
        { { "--bpm", "fast" }, "--bpm must be" },
        { { "--seconds", "0" }, "--seconds must be" },
        { { "--impulse", "--in", notAudio.getFullPathName() }, "cannot be used together" },
        { { "--loud" }, "unknown option '--loud'" },
    };

    // Reading a file without permission is only refused to someone other than root.
    const auto isRoot = unreadable.createInputStream() != nullptr;

    for (const auto& c : cases)
    {
        // Root opens the file anyway, so the unreadable case is skipped then.
        if (isRoot && c.extra.contains (unreadable.getFullPathName()))
            continue;

        SCOPED_TRACE (c.extra.joinIntoString (" "));
        // Each case adds its faulty arguments to an otherwise complete render command, so the
        // message must be about that argument.
        juce::StringArray arguments { "render", bundle, "--out", out.getFullPathName() };
        arguments.addArray (c.extra);
        const auto run = kelmhost (arguments);

        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.output.startsWith ("kelmhost: ")) << run.output;
        EXPECT_TRUE (run.output.contains (c.problem)) << run.output;
        // Once trailing whitespace is trimmed no newline may remain: the problem is reported on
        // one line.
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << run.output;
        // A refused render must not leave an output file.
        EXPECT_FALSE (out.exists());
    }

    // Only notes.wav and locked.wav may be in the folder after all the runs.
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2)
        << "no temporary files are left behind";
}

TEST_F (KelmhostCommand, BadBundleOrCommandIsAProblemToo)
{
    // A bundle path that does not exist, info without a bundle, and an unknown command.
    for (const auto& arguments : { juce::StringArray { "info", folder.getFile().getFullPathName() + "/None.vst3" },
                                   juce::StringArray { "info" }, juce::StringArray { "play", bundle } })
    {
        const auto run = kelmhost (arguments);
        EXPECT_EQ (run.exitCode, 2) << run.output;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << run.output;
    }
}

TEST_F (KelmhostCommand, InfoListsClassesAndParameters)
{
    const auto run = kelmhost ({ "info", bundle });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto lines = juce::StringArray::fromLines (run.output);
    const auto lineWith = [&lines] (const juce::String& text)
    {
        for (const auto& line : lines)
            if (line.contains (text))
                return line;
        return juce::String();
    };

    // The three IDs share their last two words, as ModuleFactory builds the compatibility class's
    // ID from the audio module's, keeping its words 3 and 4 and setting the first two to its own
    // constants.
    EXPECT_TRUE (lineWith ("Audio Module Class").contains ("ABCDEF01 9182FAEB 5A6F6C74 4B6D446C"));
    EXPECT_TRUE (lineWith ("Component Controller Class").contains ("ABCDEF01 1234ABCD 5A6F6C74 4B6D446C"));
    EXPECT_TRUE (lineWith ("Plugin Compatibility Class").contains ("ABCDEF01 C0DEF00D 5A6F6C74 4B6D446C"));
    EXPECT_TRUE (lineWith ("Time").contains ("350 ms"));
    EXPECT_TRUE (lineWith ("host bypass").contains ("Bypass"));
}

TEST_F (KelmhostCommand, RendersAnImpulseWithAPlot)
{
    const auto png = folder.getFile().getChildFile ("impulse.png");
    // 0.5 s at 44100 Hz gives the 22050 frames checked below.
    const auto run = kelmhost ({ "render", bundle, "--impulse", "--set", "mix=0", "--seconds", "0.5", "--sr", "44100",
                                 "--out", out.getFullPathName(), "--png", png.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto reader = readWav (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, 22050);

    juce::AudioBuffer<float> samples (2, 2);
    reader->read (&samples, 0, 2, 0, true, true);
    // With mix at 0 the output begins with the impulse itself: 1.0 in both channels, then 0.
    EXPECT_EQ (samples.getSample (0, 0), 1.0f);
    EXPECT_EQ (samples.getSample (1, 0), 1.0f);
    EXPECT_EQ (samples.getSample (0, 1), 0.0f);

    juce::PNGImageFormat format;
    juce::FileInputStream stream (png);
    ASSERT_TRUE (format.canUnderstand (stream));
    stream.setPosition (0);
    const auto image = format.decodeImage (stream);
    EXPECT_EQ (image.getWidth(), 1400);
    EXPECT_EQ (image.getHeight(), 640);
}

TEST_F (KelmhostCommand, RendersTheDemoInStereoAndAMonoFileInMono)
{
    ASSERT_EQ (kelmhost ({ "render", bundle, "--out", out.getFullPathName(), "--seconds", "2" }).exitCode, 0);
    const auto demo = readWav (out);
    ASSERT_NE (demo, nullptr);
    EXPECT_EQ (demo->numChannels, 2u);
    // 2 seconds with no --sr gives 96000 frames, so the default rate is 48000 Hz.
    EXPECT_EQ (demo->lengthInSamples, 96000);
    juce::Range<float> levels[2];
    demo->readMaxLevels (0, demo->lengthInSamples, levels, 2);
    EXPECT_GT (levels[0].getEnd(), 0.1f) << "the demo is not silent";

    const auto monoIn = folder.getFile().getChildFile ("mono.wav");
    {
        // The writer lives in this inner block so its destructor finishes and closes mono.wav
        // before kelmhost reads it; the tone is one second, 22050 frames at 22050 Hz, in 16 bits.
        juce::AudioBuffer<float> tone (1, 22050);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (monoIn.createOutputStream().release(), 22050.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }

    const auto monoOut = folder.getFile().getChildFile ("mono-out.wav");
    const auto run = kelmhost ({ "render", bundle, "--in", monoIn.getFullPathName(), "--out", monoOut.getFullPathName(),
                                 "--block", "100" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto rendered = readWav (monoOut);
    ASSERT_NE (rendered, nullptr);
    EXPECT_EQ (rendered->numChannels, 1u);
    EXPECT_EQ (rendered->sampleRate, 22050.0);
    // At least 66150 frames: the one-second input plus two seconds of tail.
    EXPECT_GE (rendered->lengthInSamples, 22050 + 2 * 22050) << "the echoes get at least two seconds to ring out";
}
} // namespace
