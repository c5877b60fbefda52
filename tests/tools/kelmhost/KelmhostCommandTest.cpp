/*
 * Runs the built kelmhost program as a child process and checks its behaviour. The tests cover its
 * exit codes and its one-line "kelmhost: " problem reports, the WAV and PNG files it writes, how
 * presets are listed and applied, how state is saved and loaded, and editor snapshots. Each test
 * gets a new temporary folder and an out.wav path inside it. Tests that need user files write them
 * under a ScopedConfigHome, which the child process then reads. The VST3 bundle and the LV2 URI
 * come from build definitions, and the same commands are run on both.
 */
#include "BuildLv2Path.h"
#include "hosting/HostedPlugin.h"
#include "hosting/ScopedConfigHome.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

// The kelmhost program as users run it.
namespace
{
// gtest takes ownership of the environment and sets it up before any test runs.
[[maybe_unused]] auto* const lv2Paths =
    ::testing::AddGlobalTestEnvironment (new kelm::test::BuildLv2Path (KELM_DELAY_LV2_FOLDER, KELM_LV2_TEST_HOME));

const juce::String bundle (KELM_DELAY_BUNDLE);
const juce::String lv2Uri (KELM_DELAY_LV2_URI);

struct Run
{
    int exitCode = -1;
    juce::String output;
};

// Returns the default Run (exit code −1, no output) if the program cannot start. The exit code
// also stays −1 if the program has not finished within 30 seconds. ChildProcess::start's default
// flags capture both stdout and stderr, so the output holds both.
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
    juce::TemporaryFile folder;
    juce::File out;

    // The TemporaryFile only supplies a unique path; the folder is created here and deleted with
    // everything in it on teardown.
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
        // createReaderFor returns null for anything that is not a WAV file.
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
    }

    juce::AudioBuffer<float> readSamples (const juce::File& file)
    {
        // An unreadable file gives an empty buffer, so the sample-count assertions that follow
        // fail instead of reading garbage.
        const auto reader = readWav (file);
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> samples ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
        return samples;
    }

    /** A user preset file as the plug-in saves it, holding only a delay time. */
    static void writeUserPreset (const kelm::hosting::ScopedConfigHome& home, const juce::String& name, int timeMs)
    {
        // The file is written where the test expects the plug-in and kelmhost to look for user
        // presets under the config home.
        const auto file = home.folder.getChildFile ("Kelm Audio/KelmDelay/Presets/" + name + ".kelmpreset");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PARAMS>\r\n  <PARAM id=\"time\" value=\""
                                           + juce::String (timeMs) + "\"/>\r\n</PARAMS>\r\n"));
    }
};

TEST_F (KelmhostCommand, ProblemsGiveOneLineExitTwoAndNoOutputFile)
{
    // A file named .wav whose content is plain text, so it exists but is not audio.
    const auto notAudio = writeFile ("notes.wav", "these are not samples");
    // Where a file is expected, a folder; where a folder is expected, a file: refused to root too.
    const auto aFolder = folder.getFile().getFullPathName();
    // A path that goes through a regular file, so the parent "folder" of the state file can never
    // exist.
    const auto throughAFile = notAudio.getFullPathName() + "/state";

    const auto render = [this] (const juce::StringArray& extra)
    {
        juce::StringArray arguments { "render", bundle, "--out", out.getFullPathName() };
        arguments.addArray (extra);
        return arguments;
    };
    const auto state = [] (const juce::StringArray& extra)
    {
        juce::StringArray arguments { "state", bundle };
        arguments.addArray (extra);
        return arguments;
    };
    const auto snapshot = [this] (const juce::StringArray& extra)
    {
        juce::StringArray arguments { "snapshot", bundle, "--out", out.getFullPathName() };
        arguments.addArray (extra);
        return arguments;
    };
    const auto missing = folder.getFile().getChildFile ("missing.wav").getFullPathName();

    struct Case
    {
        juce::StringArray arguments;
        const char* problem;
    };
    // Each case pairs a command line with a fragment of its expected one-line report. The cases
    // cover values out of range (5000 for time, 101 for feedback), numeric limits at both ends
    // (7999 and 384001 for --sr, 0 and 65537 for --block) and non-numeric values. Preset names are
    // matched exactly, case included.
    const Case cases[] = {
        { render ({ "--set", "colour=1" }), "unknown parameter 'colour'" },
        { render ({ "--set", "time=5000" }), "out of range" },
        { render ({ "--set", "sync=1/5" }), "not one of" },
        { render ({ "--set", "mix" }), "--set needs ID=VALUE" },
        { render ({ "--in", missing }), "no such file" },
        { render ({ "--in", aFolder }), "cannot read" },
        { render ({ "--in", notAudio.getFullPathName() }), "is not an audio file" },
        { render ({ "--sr", "7999" }), "--sr must be a number from 8000 to 384000" },
        { render ({ "--sr", "384001" }), "--sr must be" },
        { render ({ "--block", "0" }), "--block must be" },
        { render ({ "--block", "65537" }), "--block must be" },
        { render ({ "--block", "12.5" }), "--block must be a whole number" },
        { render ({ "--bpm", "fast" }), "--bpm must be" },
        { render ({ "--seconds", "0" }), "--seconds must be" },
        { render ({ "--impulse", "--in", notAudio.getFullPathName() }), "cannot be used together" },
        { render ({ "--loud" }), "unknown option '--loud'" },
        { render ({ "--preset", "Dub Tape" }), "unknown preset 'Dub Tape'" },
        { render ({ "--preset", "guitar - dub tape" }), "unknown preset" },
        { state ({}), "state needs either --save FILE or --load FILE" },
        { state ({ "--save", out.getFullPathName(), "--load", notAudio.getFullPathName() }), "either --save" },
        { state ({ "--save", out.getFullPathName(), "--preset", "Nothing" }), "unknown preset 'Nothing'" },
        { state ({ "--save", out.getFullPathName(), "--set", "feedback=101" }), "out of range" },
        { state ({ "--save", missing + "/state" }), "no such folder" },
        { state ({ "--load", missing }), "no such file" },
        { state ({ "--load", aFolder }), "cannot read" },
        { state ({ "--save", throughAFile }), "no such folder" },
        { state ({ "--load", notAudio.getFullPathName() }), "is not a state saved by kelmhost" },
        { state ({ "--load", notAudio.getFullPathName(), "--set", "mix=40" }), "--preset and --set go with --save" },
        { snapshot ({ "--scale", "3" }), "--scale takes 1, 1.25, 1.5, 2, not '3'" },
        { snapshot ({ "--scale", "1.0" }), "--scale takes" },
        { snapshot ({ "--set", "tone=1" }), "out of range" },
        { { "snapshot", bundle }, "snapshot needs --out FILE.png" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto run = kelmhost (c.arguments);

        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.output.startsWith ("kelmhost: ")) << run.output;
        EXPECT_TRUE (run.output.contains (c.problem)) << run.output;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << run.output;
        // out is never created, so the check also covers the commands that fail before they write
        // anything.
        EXPECT_FALSE (out.exists());
    }

    // The only file left is notes.wav: nothing was written and no temporary file remains.
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "no temporary files are left behind";
}

TEST_F (KelmhostCommand, AFileWithoutReadPermissionIsNamedAsUnreadable)
{
    const auto unreadable = writeFile ("locked.wav", "RIFF");
    // Removes all permissions through the shell. Root can still open the file, which the next line
    // checks for.
    ASSERT_EQ (std::system (("chmod 000 '" + unreadable.getFullPathName() + "'").toRawUTF8()), 0);
    if (unreadable.createInputStream() != nullptr)
        GTEST_SKIP() << "root reads a file whatever its permissions say";

    // Both commands that read an input file must name it as unreadable rather than missing or
    // damaged.
    const juce::StringArray commands[] = {
        { "render", bundle, "--out", out.getFullPathName(), "--in", unreadable.getFullPathName() },
        { "state", bundle, "--load", unreadable.getFullPathName() },
    };
    for (const auto& command : commands)
    {
        const auto run = kelmhost (command);
        EXPECT_EQ (run.exitCode, 2) << run.output;
        EXPECT_TRUE (run.output.contains ("cannot read")) << run.output;
        EXPECT_FALSE (out.exists());
    }
}

TEST_F (KelmhostCommand, BadBundleOrCommandIsAProblemToo)
{
    // A bundle that does not exist, a missing bundle argument, an unknown command, presets without
    // a bundle and presets on a plain folder. Only the exit code and the one-line report are
    // checked here.
    for (const auto& arguments : { juce::StringArray { "info", folder.getFile().getFullPathName() + "/None.vst3" },
                                   juce::StringArray { "info" }, juce::StringArray { "play", bundle },
                                   juce::StringArray { "presets" },
                                   juce::StringArray { "presets", folder.getFile().getFullPathName() } })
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
    // Returns the first line that contains the text, or an empty string if none does, so the
    // contains checks below fail on an empty line.
    const auto lineWith = [&lines] (const juce::String& text)
    {
        for (const auto& line : lines)
            if (line.contains (text))
                return line;
        return juce::String();
    };

    EXPECT_TRUE (lineWith ("Audio Module Class").contains ("ABCDEF01 9182FAEB 5A6F6C74 4B6D446C"));
    EXPECT_TRUE (lineWith ("Component Controller Class").contains ("ABCDEF01 1234ABCD 5A6F6C74 4B6D446C"));
    EXPECT_TRUE (lineWith ("Plugin Compatibility Class").contains ("ABCDEF01 C0DEF00D 5A6F6C74 4B6D446C"));
    EXPECT_TRUE (lineWith ("Time").contains ("350 ms"));
    EXPECT_TRUE (lineWith ("host bypass").contains ("Bypass"));
}

TEST_F (KelmhostCommand, RendersAnImpulseWithAPlot)
{
    const auto png = folder.getFile().getChildFile ("impulse.png");
    // 0.5 seconds at 44100 Hz gives 22050 samples. With mix at 0, the output should be the dry
    // impulse alone.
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
    // The impulse is a full-scale 1.0 in the first sample of both channels, and the next sample is
    // already 0.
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

TEST_F (KelmhostCommand, ImpulseComesBackOnceAfterTheDelayTime)
{
    const auto run = kelmhost ({ "render", bundle, "--impulse", "--set", "time=350", "--set", "mix=100", "--set",
                                 "feedback=0", "--set", "tone=20000", "--sr", "48000", "--seconds", "1", "--out",
                                 out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto reader = readWav (out);
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> rendered (2, (int) reader->lengthInSamples);
    reader->read (&rendered, 0, rendered.getNumSamples(), 0, true, true);

    // 0.35 s × 48000 Hz = 16800 samples.
    constexpr int echoAt = 16800; // 350 ms at 48 kHz
    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_LT (rendered.getMagnitude (channel, 0, echoAt), 1.0e-6f) << "nothing before the echo";
        EXPECT_GT (std::abs (rendered.getSample (channel, echoAt)), 0.5f) << "the echo starts at 350 ms";
        // The check starts 4800 samples (100 ms) after the echo begins, which leaves room for the
        // echo to end before it.
        const auto afterEcho = echoAt + 4800;
        EXPECT_LT (rendered.getMagnitude (channel, afterEcho, rendered.getNumSamples() - afterEcho), 1.0e-3f)
            << "no second repeat without feedback";
    }
}

TEST_F (KelmhostCommand, LoadsTheLv2ByItsUriAsItLoadsTheVst3)
{
    const auto info = kelmhost ({ "info", lv2Uri });
    ASSERT_EQ (info.exitCode, 0) << info.output;
    EXPECT_TRUE (info.output.contains (lv2Uri + ":time")) << info.output;
    EXPECT_TRUE (info.output.contains ("host bypass")) << info.output;

    const auto presets = kelmhost ({ "presets", lv2Uri });
    ASSERT_EQ (presets.exitCode, 0) << presets.output;
    auto lines = juce::StringArray::fromLines (presets.output);
    lines.removeEmptyStrings();
    int factory = 0;
    for (const auto& line : lines)
        factory += line.trimEnd().endsWith ("factory") ? 1 : 0;
    // The LV2 build lists the same 19 factory presets as the VST3 one.
    EXPECT_EQ (factory, 19) << presets.output;
    EXPECT_TRUE (presets.output.contains ("Guitar - Dub Tape")) << presets.output;

    // The same preset and settings render the same through both formats.
    juce::AudioBuffer<float> renders[2];
    const juce::String plugins[] { bundle, lv2Uri };
    for (int format = 0; format < 2; ++format)
    {
        const auto run = kelmhost ({ "render", plugins[format], "--impulse", "--preset", "Guitar - Dub Tape", "--set",
                                     "feedback=0", "--sr", "48000", "--seconds", "1", "--out", out.getFullPathName() });
        // Both runs write to the same out.wav, so each render is read into memory before the next
        // run overwrites it.
        ASSERT_EQ (run.exitCode, 0) << run.output;
        renders[format] = readSamples (out);
    }
    ASSERT_EQ (renders[1].getNumSamples(), renders[0].getNumSamples());
    // 460 ms at 48 samples per ms is 22080 samples. The check looks at the next 480 samples (10
    // ms).
    constexpr int echoAt = 460 * 48;
    EXPECT_GT (renders[1].getMagnitude (0, echoAt, 480), 0.02f) << "the preset's echo at 460 ms";
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < renders[0].getNumSamples(); ++i)
            ASSERT_NEAR (renders[1].getSample (channel, i), renders[0].getSample (channel, i), 1.0e-6f) << i;
}

TEST_F (KelmhostCommand, RendersTheDemoInStereoAndAMonoFileInMono)
{
    ASSERT_EQ (kelmhost ({ "render", bundle, "--out", out.getFullPathName(), "--seconds", "2" }).exitCode, 0);
    const auto demo = readWav (out);
    ASSERT_NE (demo, nullptr);
    EXPECT_EQ (demo->numChannels, 2u);
    // 2 seconds gives 96000 samples, so without --sr the demo is rendered at 48 kHz.
    EXPECT_EQ (demo->lengthInSamples, 96000);
    juce::Range<float> levels[2];
    demo->readMaxLevels (0, demo->lengthInSamples, levels, 2);
    EXPECT_GT (levels[0].getEnd(), 0.1f) << "the demo is not silent";

    const auto monoIn = folder.getFile().getChildFile ("mono.wav");
    {
        // One second of a sine at 22050 Hz, written as a 16-bit mono file.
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
    // The output keeps the input's channel count and rate. 22050 + 2 × 22050 = 66150 samples is
    // one second of input followed by at least two seconds of tail.
    EXPECT_GE (rendered->lengthInSamples, 22050 + 2 * 22050) << "the echoes get at least two seconds to ring out";
}

TEST_F (KelmhostCommand, ListsTheFactoryPresetsThenTheUsersOwn)
{
    const kelm::hosting::ScopedConfigHome home;
    // The presets are written out of order. The expected listing puts "Take 2" before "Take 10",
    // which is natural order, not character order.
    writeUserPreset (home, "Take 10", 500);
    writeUserPreset (home, "Take 2", 500);
    writeUserPreset (home, "Default", 700);

    const auto run = kelmhost ({ "presets", bundle });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    lines.remove (0); // the header

    constexpr int numFactory = 19;
    ASSERT_GE (lines.size(), numFactory + 3) << run.output;
    for (int i = 0; i < numFactory; ++i)
        EXPECT_TRUE (lines[i].trimEnd().endsWith ("factory")) << lines[i];
    // Factory rows 0, 9 and 18 give fixed points in the factory order.
    EXPECT_TRUE (lines[0].trim().startsWith ("Default "));
    EXPECT_TRUE (lines[9].trim().startsWith ("Guitar - Dub Tape "));
    EXPECT_TRUE (lines[numFactory - 1].trim().startsWith ("Creative - Halftime Smear "));

    // A user preset named like a factory one is still listed, with a note that --preset picks the
    // factory preset.
    const juce::StringArray userRows[] = { { "Default", "user (--preset loads the factory one)" },
                                           { "Take 2", "user" },
                                           { "Take 10", "user" } };
    for (int i = 0; i < (int) std::size (userRows); ++i)
    {
        EXPECT_TRUE (lines[numFactory + i].trim().startsWith (userRows[i][0] + " ")) << lines[numFactory + i];
        EXPECT_TRUE (lines[numFactory + i].trimEnd().endsWith (userRows[i][1])) << lines[numFactory + i];
    }
    EXPECT_TRUE (run.output.contains (home.folder.getChildFile ("Kelm Audio/KelmDelay/Presets").getFullPathName()));
}

TEST_F (KelmhostCommand, RendersAPresetWithTheSettingsOnTop)
{
    const kelm::hosting::ScopedConfigHome home;
    writeUserPreset (home, "My Slap", 500);
    writeUserPreset (home, "Default", 700);

    struct Case
    {
        juce::StringArray options;
        int echoMs;
    };
    // --set wins over --preset whichever comes first on the command line. The user preset named
    // Default (700 ms) is ignored in favour of the factory Default at 350 ms.
    const Case cases[] = {
        { { "--preset", "Guitar - Dub Tape" }, 460 },
        { { "--preset", "Guitar - Dub Tape", "--set", "time=200" }, 200 },
        { { "--set", "time=200", "--preset", "Guitar - Dub Tape" }, 200 },
        { { "--preset", "My Slap" }, 500 },
        { { "--preset", "Default" }, 350 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.options.joinIntoString (" "));
        juce::StringArray arguments { "render", bundle, "--impulse", "--sr", "48000", "--seconds", "1.2", "--out",
                                      out.getFullPathName() };
        arguments.addArray (c.options);
        const auto run = kelmhost (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto rendered = readSamples (out);
        // 1.2 seconds at 48 kHz is 57600 samples.
        ASSERT_EQ (rendered.getNumSamples(), 57600);
        const auto echoAt = c.echoMs * 48;
        // The range starts at sample 1, after the impulse, and ends just before the echo. For 460
        // ms that is samples 1 to 22079.
        EXPECT_LT (rendered.getMagnitude (0, 1, echoAt - 1), 1.0e-6f) << "nothing between the impulse and the echo";
        EXPECT_GT (rendered.getMagnitude (0, echoAt, 480), 0.02f) << "the echo comes at the preset's time";
    }

    // A user preset that cannot be read is refused with the reason, and nothing is rendered.
    ASSERT_TRUE (home.folder.getChildFile ("Kelm Audio/KelmDelay/Presets/Broken.kelmpreset").replaceWithText ("not a preset"));
    // out is deleted first so that the later exists() check shows the broken preset produced
    // nothing.
    ASSERT_TRUE (out.deleteFile());
    const auto broken = kelmhost ({ "render", bundle, "--impulse", "--out", out.getFullPathName(), "--preset", "Broken" });
    EXPECT_EQ (broken.exitCode, 2);
    EXPECT_TRUE (broken.output.contains ("cannot read the preset")) << broken.output;
    EXPECT_TRUE (broken.output.contains ("\"Broken\" is damaged or not a preset file")) << broken.output;
    EXPECT_FALSE (out.exists());
}

TEST_F (KelmhostCommand, SavedStateComesBackWholeInAFreshInstance)
{
    const auto stateFile = folder.getFile().getChildFile ("project.state");
    const auto save = kelmhost ({ "state", bundle, "--save", stateFile.getFullPathName(), "--preset",
                                  "Guitar - Dub Tape", "--set", "sync=1/8", "--set", "pingpong=on", "--set", "mix=60",
                                  "--set", "bypass=on" });
    ASSERT_EQ (save.exitCode, 0) << save.output;
    // findFiles counts only project.state, because no out.wav was created.
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left";

    // Every parameter differs from its default: time, feedback and tone from the preset, the rest set after it.
    const std::pair<const char*, const char*> expected[] = {
        { "time", "460 ms" }, { "sync", "1/8" },      { "feedback", "68 %" }, { "tone", "2.5 kHz" },
        { "pingpong", "On" }, { "mix", "60 %" },      { "bypass", "On" },
    };

    juce::MemoryBlock state;
    ASSERT_TRUE (stateFile.loadFileAsData (state));
    kelm::hosting::HostedPlugin fresh (juce::File { bundle });
    ASSERT_TRUE (fresh.restoreState (state));
    const auto parameters = fresh.describeParameters();
    // The expected pairs are in the order describeParameters returns them, and there is one pair
    // for each parameter.
    ASSERT_EQ (parameters.size(), std::size (expected));
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        SCOPED_TRACE (expected[i].first);
        EXPECT_EQ (parameters[i].pluginId, expected[i].first);
        EXPECT_EQ (parameters[i].valueText, expected[i].second);
        EXPECT_NE (parameters[i].valueText, parameters[i].defaultText);
    }

    const auto load = kelmhost ({ "state", bundle, "--load", stateFile.getFullPathName() });
    ASSERT_EQ (load.exitCode, 0) << load.output;
    const auto lines = juce::StringArray::fromLines (load.output);
    // Finds the row that starts with the ID followed by a space, so that one ID cannot match a
    // longer ID that begins with it.
    const auto rowOf = [&lines] (const juce::String& id)
    {
        const auto row = std::find_if (lines.begin(), lines.end(),
                                       [&id] (const juce::String& line) { return line.trim().startsWith (id + " "); });
        return row == lines.end() ? juce::String() : row->trimEnd();
    };
    for (const auto& [id, value] : expected)
        EXPECT_TRUE (rowOf (id).endsWith (value)) << id << ": " << rowOf (id);

    // The normalised value a host stores: 60 % of Mix's 0 to 100, the fifth of Sync's 13 choices.
    EXPECT_TRUE (rowOf ("mix").contains (" 0.60000 ")) << rowOf ("mix");
    // The fifth choice is index 4 of the steps 0 to 12, and 4 / 12 gives 0.33333.
    EXPECT_TRUE (rowOf ("sync").contains (" 0.33333 ")) << rowOf ("sync");
}
TEST_F (KelmhostCommand, SnapshotShowsTheEditorAtTheAskedScale)
{
    // The size the user last chose in the editor: a snapshot neither opens at it nor changes it.
    const kelm::hosting::ScopedConfigHome home;
    const auto rememberedScale = home.folder.getChildFile ("Kelm Audio/KelmDelay/ui-scale.txt");
    ASSERT_TRUE (rememberedScale.getParentDirectory().createDirectory());
    // A remembered scale of 1.5 would give 960 × 744. The sizes checked below show the snapshot
    // ignores it, and the last check shows the file is left as it was.
    ASSERT_TRUE (rememberedScale.replaceWithText ("1.5000"));

    const auto snapshot = [this] (const juce::String& name, const juce::StringArray& extra)
    {
        const auto png = folder.getFile().getChildFile (name);
        juce::StringArray arguments { "snapshot", bundle, "--out", png.getFullPathName() };
        arguments.addArray (extra);
        const auto run = kelmhost (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return juce::ImageFileFormat::loadFrom (png);
    };

    const auto atBase = snapshot ("base.png", {});
    const auto doubled = snapshot ("doubled.png", { "--scale", "2" });
    const auto longer = snapshot ("longer.png", { "--set", "time=1500", "--set", "feedback=80" });
    ASSERT_TRUE (atBase.isValid() && doubled.isValid() && longer.isValid());

    EXPECT_EQ (atBase.getBounds(), juce::Rectangle<int> (0, 0, 640, 496));
    EXPECT_EQ (doubled.getBounds(), juce::Rectangle<int> (0, 0, 1280, 992));
    ASSERT_EQ (longer.getBounds(), atBase.getBounds());
    EXPECT_EQ (rememberedScale.loadFileAsString(), "1.5000");

    // The timeline's place in the window: it draws the echoes of the settings it was given.
    int changedPixels = 0;
    // This region of 200 rows by 532 columns (106400 pixels) is where the timeline is drawn. A
    // longer time and more feedback must change more than 1000 of those pixels.
    for (int y = 68; y < 268; ++y)
        for (int x = 16; x < 548; ++x)
            changedPixels += atBase.getPixelAt (x, y) != longer.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changedPixels, 1000);
}

TEST_F (KelmhostCommand, SnapshotWithoutADisplayIsAProblem)
{
    const juce::String display (std::getenv ("DISPLAY"));
    // The child process inherits this environment, so it starts with no DISPLAY. The variable is
    // set back afterwards for the tests that follow.
    unsetenv ("DISPLAY");
    const auto run = kelmhost ({ "snapshot", bundle, "--out", out.getFullPathName() });
    setenv ("DISPLAY", display.toRawUTF8(), 1);

    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.output.startsWith ("kelmhost: no X display")) << run.output;
    EXPECT_FALSE (out.exists());
}
} // namespace
