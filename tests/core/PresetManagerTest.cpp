/*
 * Tests PresetManager on the delay processor's parameter tree: saving, loading, stepping,
 * deleting, name and file validation, undo grouping and change notifications. The Presets fixture
 * builds its own manager under a unique plug-in name, so each test gets its own preset folder, and
 * the destructor removes it. ChangeMessages counts broadcaster messages, and ChangeCounter counts
 * per-parameter host notifications. Tests take those counts around one operation. The failure
 * tests prepare a fault, attempt the operation, undo the fault, then compare the folder snapshot
 * taken before.
 */
#include "ParameterValues.h"

#include "core/PresetManager.h"
#include "plugins/delay/processor/FactoryPresets.h"
#include "plugins/delay/processor/Processor.h"

#if ! JUCE_WINDOWS
 #include "hosting/ScopedConfigHome.h"

 #include <csignal>
 #include <sys/resource.h>
 #include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using kelm::core::PresetManager;
using kelm::plugins::kelmdelay::Processor;
using kelm::test::setValue;
using kelm::test::valueOf;

/** Counts the change messages a preset manager sends. */
struct ChangeMessages : juce::ChangeListener
{
    // The destructor unregisters from `presets`, so the manager must still exist when this object
    // is destroyed.
    explicit ChangeMessages (PresetManager& p) : presets (p) { presets.addChangeListener (this); }
    ~ChangeMessages() override { presets.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int take()
    {
        // Change messages are delivered through the message loop, so pending ones are dispatched
        // here to make the count complete before it is read.
        presets.dispatchPendingMessages();
        // Returning the count and zeroing it makes each take report only the messages since the
        // previous take.
        return std::exchange (count, 0);
    }

    PresetManager& presets;
    int count = 0;
};

/** A preset manager on the processor's parameters that keeps its presets in a folder of this
    test's own, named as a plug-in of its own would be: the user's presets are never touched,
    and on Windows, whose application-data folder cannot be moved for one process, tests that
    run side by side stay apart. */
class Presets : public testing::Test
{
protected:
    // Removes the preset folder's parent together with anything the test left there.
    ~Presets() override { presets.getPresetDirectory().getParentDirectory().deleteRecursively(); }

    std::unique_ptr<PresetManager> makeManager (Processor& p) const
    {
        // The state version passed here is the one later compared with a file's stateVersion
        // attribute when deciding whether the file is newer.
        return std::make_unique<PresetManager> (p.getStateManager().parameters, pluginName, Processor::stateVersion,
                                                kelm::plugins::kelmdelay::makeFactoryPresets());
    }

    juce::File fileNamed (const juce::String& name) const
    {
        // A user preset is one file, named after its stored name plus the extension, in the preset
        // folder.
        return presets.getPresetDirectory().getChildFile (name + PresetManager::fileExtension);
    }

    void writePreset (const juce::String& name, const juce::String& content) const
    {
        // The folder does not exist until something is saved, as LiveInTheUsersConfigFolder shows,
        // so it is created before writing.
        presets.getPresetDirectory().createDirectory();
        ASSERT_TRUE (fileNamed (name).replaceWithText (content));
    }

    /** Every file in the preset folder, hidden ones too, with its content. */
    std::map<juce::String, juce::String> filesInFolder() const
    {
        // The map is ordered and keyed by file name, so two snapshots compare equal only if the
        // same files hold the same text. Sub-folders are not searched.
        std::map<juce::String, juce::String> files;
        for (const auto& file : presets.getPresetDirectory().findChildFiles (juce::File::findFiles, false))
            files[file.getFileName()] = file.loadFileAsString();
        return files;
    }

#if ! JUCE_WINDOWS
    // Members are built in declaration order, so this redirected config home is in place before
    // the processor creates its own manager.
    kelm::hosting::ScopedConfigHome configHome;
#endif
    // A fresh UUID per fixture keeps the preset folders of tests running side by side apart.
    const juce::String pluginName = "KelmDelay test " + juce::Uuid().toString();
    Processor processor;
    juce::AudioProcessorValueTreeState& tree = processor.getStateManager().parameters;
    // This needs `processor` to be constructed already, which the declaration order above ensures.
    std::unique_ptr<PresetManager> ownPresets = makeManager (processor);
    PresetManager& presets = *ownPresets;
};

#if ! JUCE_WINDOWS
TEST_F (Presets, LiveInTheUsersConfigFolder)
{
    // The processor's own manager uses the vendor/product/Presets layout under the config home and
    // creates nothing until a save.
    auto& own = processor.getPresetManager();
    EXPECT_EQ (own.getPresetDirectory(),
               configHome.folder.getChildFile ("Kelm Audio").getChildFile ("KelmDelay").getChildFile ("Presets"));
    EXPECT_FALSE (own.getPresetDirectory().exists());
    EXPECT_TRUE (own.getUserPresetNames().isEmpty());
}
#endif

TEST_F (Presets, SavedFileIsTheParameterTreeWithoutBypass)
{
    setValue (tree, "mix", 64.0f);
    // Bypass is switched on only to show that it is left out of the file.
    setValue (tree, "bypass", 1.0f);
    ASSERT_TRUE (presets.savePreset ("Mine"));

    const auto xml = juce::XmlDocument::parse (fileNamed ("Mine"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMS");
    EXPECT_EQ (xml->getIntAttribute (PresetManager::formatVersionAttribute), Processor::stateVersion);
    // Six children means one per parameter other than bypass, matching the six loaded values
    // checked in LoadedValuesFollowTheCurrentPreset.
    EXPECT_EQ (xml->getNumChildElements(), 6);
    EXPECT_EQ (xml->getChildByAttribute ("id", "bypass"), nullptr);
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "mix")->getDoubleAttribute ("value"), 64.0);
    // The file opens with a UTF-8 XML declaration followed by CRLF.
    EXPECT_TRUE (fileNamed ("Mine").loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
}

TEST_F (Presets, ASavedPresetIsCurrentUnderTheNameTheListHolds)
{
    // The colon and slash are dropped, and the stripped name is used for the file, the list and
    // the current name alike.
    ASSERT_TRUE (presets.savePreset ("Lead: Verb/Long"));
    EXPECT_TRUE (fileNamed ("Lead VerbLong").existsAsFile());
    EXPECT_EQ (presets.getUserPresetNames(), juce::StringArray ("Lead VerbLong"));
    EXPECT_EQ (presets.getCurrentPresetName(), "Lead VerbLong");

    // Found in the list, so stepping goes on from where it stands.
    presets.stepPreset (-1);
    // User presets come after factory ones, so one step back from the only user preset lands on
    // the last factory preset.
    EXPECT_EQ (presets.getCurrentPresetName(), "Creative - Halftime Smear");

    // Trailing dots stay inside the file name, before the extension, so every system keeps them.
    ASSERT_TRUE (presets.savePreset ("  Take 2. "));
    EXPECT_TRUE (fileNamed ("Take 2.").existsAsFile());
    EXPECT_EQ (presets.getCurrentPresetName(), "Take 2.");
    // Both presets load by the names the list shows.
    ASSERT_TRUE (presets.loadPreset ("Lead VerbLong"));
    ASSERT_TRUE (presets.loadPreset ("Take 2."));
}

TEST_F (Presets, SavingUnderAnExistingNameReplacesTheFile)
{
    setValue (tree, "feedback", 20.0f);
    ASSERT_TRUE (presets.savePreset ("Twice"));
    // checkSave is a dry run that already reports which listed preset the save would overwrite.
    EXPECT_EQ (presets.checkSave ("Twice").replaces, "Twice") << "the editor asks before this";
    setValue (tree, "feedback", 70.0f);
    ASSERT_TRUE (presets.savePreset ("Twice"));

    setValue (tree, "feedback", 5.0f);
    ASSERT_TRUE (presets.loadPreset ("Twice"));
    EXPECT_FLOAT_EQ (valueOf (tree, "feedback"), 70.0f);
    // The second save replaced the file instead of adding a second entry.
    EXPECT_EQ (presets.getUserPresetNames().size(), 1);
}

TEST_F (Presets, AUserPresetNamedLikeAFactoryOneNeverShadowsIt)
{
    // Saved by an earlier version, which took factory names.
    writePreset ("Guitar - Dub Tape", R"(<PARAMS><PARAM id="time" value="1500"/></PARAMS>)");

    const auto all = presets.getAllPresetNames();
    // With one user file the list holds twenty names, so there are nineteen factory ones. The
    // shared name appears twice: the factory entry at index 9 and the user one last. indexOf finds
    // the factory entry first.
    EXPECT_EQ (all.size(), 20);
    EXPECT_EQ (all.indexOf ("Guitar - Dub Tape"), 9);
    EXPECT_EQ (all[19], "Guitar - Dub Tape");

    ASSERT_TRUE (presets.loadPreset ("Guitar - Dub Tape"));
    // The factory preset's 460 ms wins over the user file's 1500.
    EXPECT_FLOAT_EQ (valueOf (tree, "time"), 460.0f);

    // Deleting a factory name is refused, so the user file stays and the current name is
    // unchanged.
    presets.deletePreset ("Guitar - Dub Tape");
    EXPECT_TRUE (fileNamed ("Guitar - Dub Tape").existsAsFile());
    EXPECT_EQ (presets.getCurrentPresetName(), "Guitar - Dub Tape");
}

TEST_F (Presets, BypassIsNeverTouched)
{
    writePreset ("With bypass", R"(<PARAMS><PARAM id="bypass" value="1"/><PARAM id="mix" value="50"/></PARAMS>)");
    writePreset ("Without bypass", R"(<PARAMS><PARAM id="mix" value="40"/></PARAMS>)");

    // For both bypass states, a file with bypass, a file without it and a factory preset must all
    // leave it as set.
    for (const auto bypass : { 0.0f, 1.0f })
    {
        setValue (tree, "bypass", bypass);
        for (const auto* name : { "With bypass", "Without bypass", "Default" })
        {
            ASSERT_TRUE (presets.loadPreset (name));
            EXPECT_FLOAT_EQ (valueOf (tree, "bypass"), bypass) << name;
        }
    }
}

TEST_F (Presets, ForeignAndNewerFilesAreRefusedWithNothingChanged)
{
    struct Case
    {
        const char* description;
        const char* content;
        const char* reason; // nullptr: it loads
    };
    const Case cases[] = {
        { "another program's XML", R"(<SOMETHING_ELSE version="9"><PARAM id="mix" value="50"/></SOMETHING_ELSE>)",
          "is not a KelmDelay test" },
        { "a later format", R"(<PARAMS stateVersion="3"><PARAM id="mix" value="50"/></PARAMS>)",
          "comes from a newer version" },
        { "written before files carried a version", R"(<PARAMS><PARAM id="mix" value="50"/></PARAMS>)", nullptr },
        { "saved after a host restore", R"(<PARAMS stateVersion="2" editorScale="1.5"><PARAM id="mix" value="50"/></PARAMS>)",
          nullptr },
        { "written by an older format", R"(<PARAMS stateVersion="1"><PARAM id="mix" value="50"/></PARAMS>)", nullptr },
    };

    // One listener spans all cases, and each case drains it before its own load.
    ChangeMessages messages (presets);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // The same file is rewritten for each case.
        writePreset ("Case", c.content);
        // Each case starts from Default, where mix is 25. Tone is moved off Default's value so
        // that a partly applied refused file would show.
        ASSERT_TRUE (presets.loadPreset ("Default"));
        setValue (tree, "tone", 1000.0f);
        messages.take();

        const auto loaded = presets.loadPreset ("Case");
        // checkPreset validates without loading and must give the same verdict as loadPreset.
        EXPECT_EQ (presets.checkPreset ("Case").wasOk(), loaded.wasOk());
        if (c.reason == nullptr)
        {
            EXPECT_TRUE (loaded.wasOk()) << loaded.getErrorMessage();
            EXPECT_FLOAT_EQ (valueOf (tree, "mix"), 50.0f);
            continue;
        }
        // Messages start with the quoted name and then the reason. The plug-in name here is
        // "KelmDelay test <uuid>", which is why the foreign-XML reason reads "is not a KelmDelay
        // test".
        EXPECT_TRUE (loaded.getErrorMessage().startsWith ("\"Case\" " + juce::String (c.reason)))
            << loaded.getErrorMessage();
        EXPECT_FLOAT_EQ (valueOf (tree, "tone"), 1000.0f) << "applied all together or not at all";
        // Mix still has Default's 25, so nothing from the refused file was applied.
        EXPECT_FLOAT_EQ (valueOf (tree, "mix"), 25.0f);
        EXPECT_EQ (presets.getCurrentPresetName(), "Default");
        EXPECT_EQ (messages.take(), 0);
    }
}

TEST_F (Presets, SaveChecksSayWhereAPresetGoesAndRefuseNamesThatWouldStrandIt)
{
    // A factory preset is loaded afterwards so the refusal checks can confirm the current name
    // survives.
    ASSERT_TRUE (presets.savePreset ("Lead Verb"));
    ASSERT_TRUE (presets.loadPreset ("Vocals - Slap 80ms"));
    const auto filesBefore = filesInFolder();
    // Where the file system ignores case, "lead verb" and "Lead Verb" are one file.
    const auto caseBlind = ! juce::File::areFileNamesCaseSensitive();

    struct Case
    {
        juce::String typed;
        juce::String storedName;
        juce::String replaces;
        const char* refusal; // nullptr: saved
    };
    // storedName is the name after trimming and dropping characters such as ':', '/' and tab.
    // replaces is the listed name that would be overwritten. Factory names are refused regardless
    // of case and after cleaning, so "Default:" becomes "Default" and is refused. Names with no
    // letter or digit are refused. Windows device names are refused regardless of case and
    // extension, while CONSOLE and COM10 pass.
    const Case cases[] = {
        { "  New  ", "New", "", nullptr },
        { "Lead Verb", "Lead Verb", "Lead Verb", nullptr },
        { "Lead: Verb", "Lead Verb", "Lead Verb", nullptr },
        { "lead verb", caseBlind ? "Lead Verb" : "lead verb", caseBlind ? "Lead Verb" : "", nullptr },
        { "Tab\tName", "TabName", "", nullptr },
        { "CONSOLE", "CONSOLE", "", nullptr },
        { "COM10", "COM10", "", nullptr },
        { "Default", "Default", "", "\"Default\" is a factory preset" },
        { "default", "default", "", "is a factory preset" },
        { "Default:", "Default", "", "is a factory preset" },
        { "DRUMS - SNARE 1/16", "DRUMS - SNARE 116", "", "is a factory preset" },
        { ":::", "", "", "needs a letter or a digit" },
        { " ... ", "...", "", "needs a letter or a digit" },
        { "CON", "CON", "", "\"CON\" is a name Windows keeps" },
        { "nul.mix", "nul.mix", "", "Windows keeps" },
        { "Com1", "Com1", "", "Windows keeps" },
        { "LPT9 .x", "LPT9 .x", "", "Windows keeps" },
    };

    ChangeMessages messages (presets);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        const auto check = presets.checkSave (c.typed);
        EXPECT_EQ (check.storedName, c.storedName);
        EXPECT_EQ (check.replaces, c.replaces);
        if (c.refusal == nullptr)
        {
            EXPECT_TRUE (check.verdict.wasOk()) << check.verdict.getErrorMessage();
            continue;
        }

        EXPECT_TRUE (check.verdict.getErrorMessage().contains (c.refusal)) << check.verdict.getErrorMessage();
        // A refused save gives the check's message, writes nothing, keeps the current name and
        // sends nothing.
        const auto saved = presets.savePreset (c.typed);
        EXPECT_EQ (saved.getErrorMessage(), check.verdict.getErrorMessage());
        EXPECT_EQ (filesInFolder(), filesBefore);
        EXPECT_EQ (presets.getCurrentPresetName(), "Vocals - Slap 80ms");
        EXPECT_EQ (messages.take(), 0);
    }

    // A name differing only in case replaces the listed preset where the file system cannot
    // tell them apart, and the list keeps one entry under its old name.
    ASSERT_TRUE (presets.savePreset ("lead verb"));
    // On a case-blind system the save lands on the listed "Lead Verb" and the current name takes
    // that spelling.
    EXPECT_EQ (presets.getCurrentPresetName(), caseBlind ? "Lead Verb" : "lead verb");
    EXPECT_EQ (presets.getUserPresetNames().size(), caseBlind ? 1 : 2);
}

/** A failure made ready before a save, undone after it. */
struct FailedSave
{
    // Prepare receives the preset folder and puts the fault in place.
    const char* description;
    std::function<void (const juce::File& folder)> prepare;
    // A substring the save's error message must contain, compared ignoring case.
    const char* reason;
    // Whether saving over the existing "Keep" fails as well as saving a new "Mine".
    bool failsReplacingToo = true;
    // Removes the fault before the folder snapshot is compared.
    std::function<void()> undo = [] {};
};

#if ! JUCE_WINDOWS
/** A full disk for this process: writing past `bytes` fails, with the signal the kernel sends
    for it ignored. */
struct ScopedFileSizeLimit
{
    // Lowers the soft file-size limit and keeps the hard one. By default SIGXFSZ ends the process,
    // so it is ignored here and an oversized write fails with an error instead.
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        const rlimit limited { bytes, previous.rlim_max };
        setrlimit (RLIMIT_FSIZE, &limited);
    }
    ~ScopedFileSizeLimit()
    {
        // Restores the limit and the signal handler saved in the constructor.
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
#endif

TEST_F (Presets, AFailedSaveSaysWhyAndLeavesEveryFileAndTheSoundAsTheyWere)
{
#if ! JUCE_WINDOWS
    // Held outside the cases so each case's prepare and undo lambdas share it by reference.
    std::unique_ptr<ScopedFileSizeLimit> fullDisk;
#endif
    std::vector<FailedSave> cases = {
        { "a file where the folder should be",
          [] (const juce::File& folder)
          {
              // A plain file at the folder's path makes creating the folder fail.
              folder.deleteRecursively();
              folder.replaceWithText ("in the way");
          },
          "the preset folder cannot be made" },
#if ! JUCE_WINDOWS
        // JUCE would take an empty one's place, and Wine's ReplaceFile even a full one's.
        { "a folder with a file in it where the preset should be",
          [] (const juce::File& folder)
          {
              // A non-empty directory takes the new preset's file name. "Keep" is an ordinary
              // file, so replacing it is unaffected, hence the false below.
              const auto inTheWay = folder.getChildFile ("Mine.kelmpreset");
              inTheWay.createDirectory();
              inTheWay.getChildFile ("inside").replaceWithText ("x");
          },
          "cannot be replaced", false },
        { "a full disk", [&fullDisk] (const juce::File&) { fullDisk = std::make_unique<ScopedFileSizeLimit> (0); },
          "file too large", true, [&fullDisk] { fullDisk.reset(); } },
        { "a disk that takes only part of it",
          [&fullDisk] (const juce::File&) { fullDisk = std::make_unique<ScopedFileSizeLimit> (64); },
          "the disk took only part of it", true, [&fullDisk] { fullDisk.reset(); } },
#endif
    };
#if ! JUCE_WINDOWS
    // The folder's permissions stop anyone but root.
    if (geteuid() != 0)
        cases.push_back ({ "a folder the user may not write to",
                           [] (const juce::File& folder) { folder.setReadOnly (true); }, "permission denied", true,
                           [this] { presets.getPresetDirectory().setReadOnly (false); } });
#endif

    ChangeMessages messages (presets);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // Each case starts from a fresh folder holding "Keep". Then a factory preset is loaded and
        // feedback moved to 90, so a failed save that changed the sound or the current name would
        // be seen.
        const auto folder = presets.getPresetDirectory();
        folder.deleteRecursively();
        setValue (tree, "feedback", 20.0f);
        ASSERT_TRUE (presets.savePreset ("Keep"));
        ASSERT_TRUE (presets.loadPreset ("Guitar - Dub Tape"));
        setValue (tree, "feedback", 90.0f);
        c.prepare (folder);
        // The snapshot is taken after prepare, so the fault's own files are part of what must stay
        // unchanged.
        const auto filesBefore = filesInFolder();
        messages.take();

        // "Mine" is a new file and "Keep" replaces an existing one.
        for (const juce::String name : { "Mine", "Keep" })
        {
            if (name == "Keep" && ! c.failsReplacingToo)
                continue;
            const auto saved = presets.savePreset (name);
            EXPECT_TRUE (saved.getErrorMessage().startsWith ("Could not save \"" + name + "\": "))
                << saved.getErrorMessage();
            EXPECT_TRUE (saved.getErrorMessage().containsIgnoreCase (c.reason)) << saved.getErrorMessage();
        }
        // The fault is undone before comparing, so a read-only folder can be listed and the size
        // limit no longer affects this process.
        c.undo();

        EXPECT_EQ (filesInFolder(), filesBefore) << "no half-written or temporary file";
        EXPECT_EQ (presets.getCurrentPresetName(), "Guitar - Dub Tape");
        EXPECT_FLOAT_EQ (valueOf (tree, "feedback"), 90.0f);
        EXPECT_EQ (messages.take(), 0);
        // Clearing the folder keeps one case's fault from reaching the next.
        folder.deleteRecursively();
    }
}

TEST_F (Presets, SteppingPassesOverPresetsThatCannotBeLoadedBothWays)
{
    // "aa broken" sorts before "zz good", and both come after the factory presets.
    writePreset ("aa broken", "not a preset");
    writePreset ("zz good", "<PARAMS/>");
    const auto factoryCount = presets.getFactoryPresetNames().size();
    const auto lastFactory = presets.getFactoryPresetNames()[factoryCount - 1];

    struct Step
    {
        int delta;
        juce::String lands;
        bool passesOverBroken;
    };
    // Starting with no current name, -1 lands on the first preset, Default. From there steps wrap
    // to "zz good", then pass over "aa broken" to the last factory preset, and go back the same
    // way.
    const Step steps[] = {
        { -1, "Default", false }, { -1, "zz good", false }, { -1, lastFactory, true },
        { +1, "zz good", true },  { +1, "Default", false },
    };
    for (const auto& step : steps)
    {
        // The return value is text naming each preset skipped, with its reason.
        const auto passedOver = presets.stepPreset (step.delta);
        EXPECT_EQ (presets.getCurrentPresetName(), step.lands);
        EXPECT_EQ (passedOver.contains ("\"aa broken\" is damaged or not a preset file"), step.passesOverBroken)
            << passedOver;
    }

    // Nothing but broken user presets: the list wraps round to the factory ones.
    fileNamed ("zz good").deleteFile();
    // Only a broken user preset remains, so +1 from the last factory preset skips it and wraps to
    // Default.
    ASSERT_TRUE (presets.loadPreset (lastFactory));
    presets.stepPreset (+1);
    EXPECT_EQ (presets.getCurrentPresetName(), "Default");
}

/** Counts the change gestures and value changes each parameter sends to the host. */
struct ChangeCounter : juce::AudioProcessorParameter::Listener
{
    // Listens to every parameter. The destructor removes the same listeners, so the processor must
    // outlive this object.
    explicit ChangeCounter (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }
    ~ChangeCounter() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }
    void parameterValueChanged (int index, float) override { ++values[index]; }
    void parameterGestureChanged (int index, bool starting) override
    {
        // Only starting gestures are counted, so a begin/end pair counts as one.
        if (starting)
            ++gestures[index];
    }
    /** Gestures and value changes of one parameter, or -1 for an unknown ID. */
    std::pair<int, int> of (const char* id)
    {
        // Looks the parameter up by paramID and reads its counts by parameter index.
        for (auto* parameter : processor.getParameters())
            if (dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID == id)
                return { gestures[parameter->getParameterIndex()], values[parameter->getParameterIndex()] };
        return { -1, -1 };
    }

    juce::AudioProcessor& processor;
    // Maps keyed by parameter index. An index that never sent anything reads as zero.
    std::map<int, int> gestures, values;
};

TEST_F (Presets, LoadingMovesEachParameterOnceStraightToItsFinalValue)
{
    // Mix appears twice, and the later 70 is expected to win.
    writePreset ("Only mix", R"(<PARAMS><PARAM id="mix" value="60"/><PARAM id="mix" value="70"/></PARAMS>)");
    // untouched means no gesture and no value change, and once means exactly one of each.
    const std::pair<int, int> untouched { 0, 0 }, once { 1, 1 };
    struct Case
    {
        const char* from;
        const char* to;
        std::map<const char*, std::pair<int, int>> expected;
    };
    const Case cases[] = {
        // Loaded again, nothing moves.
        { "Guitar - Dub Tape", "Guitar - Dub Tape",
          { { "time", untouched }, { "feedback", untouched }, { "tone", untouched }, { "mix", untouched } } },
        // 460 ms is kept as it is, never passing through the default 350 ms.
        { "Guitar - Dub Tape", "Vocals - Whisper Tail",
          { { "time", once }, { "feedback", once }, { "tone", once }, { "mix", once }, { "sync", untouched } } },
        { "Drums - Perc Pingpong 1/8", "Guitar - Dotted 1/8 Pingpong",
          { { "time", once }, { "sync", once }, { "pingpong", untouched }, { "bypass", untouched } } },
        // A file without a parameter returns it to its default, also in one move; the last of two
        // entries for one ID wins.
        { "Guitar - Dub Tape", "Only mix",
          { { "time", once }, { "feedback", once }, { "tone", once }, { "mix", once }, { "pingpong", untouched } } },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (presets.loadPreset (c.from));
        // Created after the first load, so only the second load is counted.
        ChangeCounter counter (processor);
        ASSERT_TRUE (presets.loadPreset (c.to));
        for (const auto& [id, expected] : c.expected)
            EXPECT_EQ (counter.of (id), expected) << c.from << " to " << c.to << ": " << id;
    }
    EXPECT_FLOAT_EQ (valueOf (tree, "mix"), 70.0f);
    // "Only mix" has no time entry, so time returned to its default.
    EXPECT_FLOAT_EQ (valueOf (tree, "time"), 350.0f);
}

TEST_F (Presets, SteppingWrapsAndStartsAtTheFirstPreset)
{
    // "Zed" follows the nineteen factory presets, making twenty.
    writePreset ("Zed", "<PARAMS/>");
    const auto all = presets.getAllPresetNames();
    ASSERT_EQ (all.size(), 20);

    // With no current name, stepping back still starts at the first preset, and only the next step
    // wraps to the end.
    presets.stepPreset (-1);
    EXPECT_EQ (presets.getCurrentPresetName(), "Default");
    presets.stepPreset (-1);
    EXPECT_EQ (presets.getCurrentPresetName(), "Zed");
    presets.stepPreset (+1);
    EXPECT_EQ (presets.getCurrentPresetName(), "Default");
    presets.stepPreset (+1);
    EXPECT_EQ (presets.getCurrentPresetName(), all[1]);

    // A manager with no current name also lands on Default when stepping forward, so the first
    // step goes to the first preset in either direction.
    Processor fresh;
    const auto freshPresets = makeManager (fresh);
    freshPresets->stepPreset (+1);
    EXPECT_EQ (freshPresets->getCurrentPresetName(), "Default");
}

TEST_F (Presets, DeletingTheCurrentPresetClearsItsName)
{
    ASSERT_TRUE (presets.savePreset ("Other"));
    ASSERT_TRUE (presets.savePreset ("Current"));

    // Deleting another preset keeps the current name, and deleting the current one clears it to
    // empty.
    presets.deletePreset ("Other");
    EXPECT_EQ (presets.getCurrentPresetName(), "Current");
    EXPECT_FALSE (fileNamed ("Other").exists());

    presets.deletePreset ("Current");
    EXPECT_EQ (presets.getCurrentPresetName(), "");
    EXPECT_TRUE (presets.getUserPresetNames().isEmpty());
}

TEST_F (Presets, ADeleteThatFailsSaysSoAndKeepsTheCurrentName)
{
    ASSERT_TRUE (presets.savePreset ("Stuck"));
#if JUCE_WINDOWS
    const auto locked = fileNamed ("Stuck");
#else
    if (geteuid() == 0)
        GTEST_SKIP() << "root deletes whatever the folder's permissions say";
    const auto locked = presets.getPresetDirectory();
#endif
    ChangeMessages messages (presets);
    ASSERT_TRUE (locked.setReadOnly (true));
    const auto deleted = presets.deletePreset ("Stuck");
    // Write access is restored before the checks so the fixture can still remove the folder.
    locked.setReadOnly (false);

    EXPECT_EQ (deleted.getErrorMessage(), "Could not delete \"Stuck\": the file or its folder is write-protected.");
    EXPECT_TRUE (fileNamed ("Stuck").existsAsFile());
    EXPECT_EQ (presets.getCurrentPresetName(), "Stuck");
    EXPECT_EQ (messages.take(), 0);
}

TEST_F (Presets, EverySaveLoadAndDeleteIsAnnounced)
{
    ChangeMessages messages (presets);
    // These files exist before the loop, and the first take drains anything their writing caused.
    writePreset ("On disk", "<PARAMS/>");
    writePreset ("Broken", "not a preset");

    struct Case
    {
        const char* operation;
        std::function<void()> run;
        int messages;
    };
    // Each operation that succeeds sends one message. Those refused or failing send none.
    const Case cases[] = {
        { "save", [this] { presets.savePreset ("Saved"); }, 1 },
        { "load a user preset", [this] { presets.loadPreset ("On disk"); }, 1 },
        { "load a factory preset", [this] { presets.loadPreset ("Default"); }, 1 },
        { "step", [this] { presets.stepPreset (+1); }, 1 },
        { "delete a user preset", [this] { presets.deletePreset ("Saved"); }, 1 },
        { "load a missing preset", [this] { presets.loadPreset ("Missing"); }, 0 },
        { "load a broken preset", [this] { presets.loadPreset ("Broken"); }, 0 },
        { "save under a factory name", [this] { presets.savePreset ("Default"); }, 0 },
        { "delete a factory preset", [this] { presets.deletePreset ("Default"); }, 0 },
    };
    for (const auto& c : cases)
    {
        messages.take();
        c.run();
        EXPECT_EQ (messages.take(), c.messages) << c.operation;
    }
}

TEST_F (Presets, UserPresetsSortNaturally)
{
    for (const auto* name : { "Take 10", "take 3", "Take 2", "Alpha.v2", "beta" })
        writePreset (name, "<PARAMS/>");
    // The sort ignores case and compares digit runs by value, so "Take 2" < "take 3" < "Take 10".
    EXPECT_EQ (presets.getUserPresetNames(), juce::StringArray ({ "Alpha.v2", "beta", "Take 2", "take 3", "Take 10" }));
}

TEST_F (Presets, LoadedValuesFollowTheCurrentPreset)
{
    // Before any load, the loaded values are the current parameter values and there is no current
    // name.
    EXPECT_EQ (presets.getLoadedValues(), kelm::test::presetValues (processor));
    EXPECT_EQ (presets.getCurrentPresetName(), "");

    ASSERT_TRUE (presets.loadPreset ("Synth - Wide 1/4"));
    EXPECT_EQ (presets.getLoadedValues(), kelm::test::presetValues (processor));
    EXPECT_EQ (presets.getLoadedValues().size(), 6u) << "every parameter but bypass";
}

TEST_F (Presets, ModifiedMeansAPresetParameterMovedFromItsLoadedValue)
{
    const auto edit = [] (Processor& p) { setValue (p.getStateManager().parameters, "feedback", 30.0f); };
    // 68 is the feedback value "Guitar - Dub Tape" loads, as the edit-back case below relies on.
    const auto editBack = [] (Processor& p) { setValue (p.getStateManager().parameters, "feedback", 68.0f); };
    const auto bypass = [] (Processor& p) { setValue (p.getStateManager().parameters, "bypass", 1.0f); };
    const auto nudgeTime = [] (float by)
    {
        return [by] (Processor& p)
        {
            auto& time = *p.getStateManager().parameters.getParameter ("time");
            // The value is normalised, so 0.00005 and 0.0005 are moves on the 0 to 1 scale on
            // either side of the tolerance isModified allows.
            time.setValueNotifyingHost (time.getValue() + by);
        };
    };
    const auto load = [] (Processor& p) { ASSERT_TRUE (p.getPresetManager().loadPreset ("Guitar - Dub Tape")); };
    const auto save = [] (Processor& p) { ASSERT_TRUE (p.getPresetManager().savePreset ("Mine")); };
    struct Case
    {
        const char* description;
        std::vector<std::function<void (Processor&)>> steps;
        bool modified;
    };
    const Case cases[] = {
        { "nothing done", {}, false },
        { "an edit of the defaults", { edit }, true },
        { "bypass", { bypass }, false },
        { "a move within the rounding tolerance", { nudgeTime (0.00005f) }, false },
        { "a move beyond the rounding tolerance", { nudgeTime (0.0005f) }, true },
        { "a load after an edit", { edit, load }, false },
        { "an edit after a load", { load, edit }, true },
        { "an edit back to the loaded value", { load, edit, editBack }, false },
        { "a save after an edit", { edit, save }, false },
    };

    for (const auto& c : cases)
    {
        // A fresh processor per case keeps earlier steps from carrying over. Its manager shares
        // one preset folder, so "Mine" is deleted after each case.
        Processor fresh;
        for (const auto& step : c.steps)
            step (fresh);
        EXPECT_EQ (fresh.getPresetManager().isModified(), c.modified) << c.description;
        fresh.getPresetManager().deletePreset ("Mine");
    }
}

TEST_F (Presets, ALoadIsOneUndoStepOfItsOwn)
{
    auto& undo = processor.getStateManager().undoManager;
    // copyState writes pending parameter values into the tree, so they reach the undo manager at
    // this point.
    const auto flushToUndoHistory = [this] { tree.copyState(); };
    kelm::test::setValue (tree, "mix", 40.0f);
    flushToUndoHistory();
    const auto beforeLoad = kelm::test::presetValues (processor);

    ASSERT_TRUE (presets.loadPreset ("Guitar - Dub Tape"));
    const auto loaded = kelm::test::presetValues (processor);
    // A knob turn right after the load, in its own transaction as a knob opens one.
    undo.beginNewTransaction();
    kelm::test::setValue (tree, "feedback", 30.0f);
    flushToUndoHistory();

    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (kelm::test::presetValues (processor), loaded) << "the first undo takes back only the turn";
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (kelm::test::presetValues (processor), beforeLoad) << "the second takes back the whole load";
}

TEST_F (Presets, UnreadableOrHostileFilesNeverCrash)
{
    struct FileCase
    {
        const char* description;
        juce::String content;
        bool loads;
        // Refused files leave mix at 77. Loaded ones read mix leniently: "loud" gives 0, "60 %"
        // gives 60, and 250 is clamped to 100. Non-finite or out-of-float values, and files
        // without mix, fall back to the default of 25.
        float expectedMix; // the mix before loading is 77
    };

    // 100000 nested elements exercise the parser's depth handling.
    const auto deep = juce::String::repeatedString ("<a>", 100000);
    // maxTags PARAM elements plus the root make one tag more than allowed.
    const auto manyTags = "<PARAMS>" + juce::String::repeatedString ("<PARAM/>", PresetManager::maxTags) + "</PARAMS>";
    // maxFileBytes spaces plus the tags take the file past the size limit.
    const auto huge = "<PARAMS>" + juce::String::repeatedString (" ", static_cast<int> (PresetManager::maxFileBytes))
                      + "</PARAMS>";

    const FileCase cases[] = {
        { "empty", "", false, 77.0f },
        { "not XML", "mix = 50", false, 77.0f },
        { "binary noise", juce::String::fromUTF8 ("\xff\xfe\x00\x01<\x80", 6), false, 77.0f },
        { "unclosed element", "<PARAMS><PARAM id=\"mix\" value=\"50\">", false, 77.0f },
        { "deeply nested", deep, false, 77.0f },
        { "more tags than a preset has", manyTags, false, 77.0f },
        { "huge", huge, false, 77.0f },
        { "self-referencing entity",
          "<!DOCTYPE p [<!ENTITY a \"&a;\">]><PARAMS><PARAM id=\"mix\" value=\"&a;\"/></PARAMS>", false, 77.0f },
        { "processing instruction before text, found by fuzzing",
          "<?xml version=\"1.0\"?><PARAMS><?x?>text<PARAM id=\"mix\" value=\"50\"/></PARAMS>", false, 77.0f },
        { "non-numeric value", R"(<PARAMS><PARAM id="mix" value="loud"/></PARAMS>)", true, 0.0f },
        { "value with a unit", R"(<PARAMS><PARAM id="mix" value="60 %"/></PARAMS>)", true, 60.0f },
        { "out of range", R"(<PARAMS><PARAM id="mix" value="250"/></PARAMS>)", true, 100.0f },
        { "NaN", R"(<PARAMS><PARAM id="mix" value="nan"/></PARAMS>)", true, 25.0f },
        { "infinity", R"(<PARAMS><PARAM id="mix" value="inf"/></PARAMS>)", true, 25.0f },
        { "beyond float", R"(<PARAMS><PARAM id="mix" value="1e300"/></PARAMS>)", true, 25.0f },
        { "unknown parameter and no id", R"(<PARAMS><PARAM id="warp" value="1"/><X value="3"/></PARAMS>)", true, 25.0f },
    };

    for (const auto& c : cases)
    {
        writePreset ("Case", c.content);
        setValue (tree, "mix", 77.0f);
        bool loaded = false;
        // The returned Result converts to true only on success.
        EXPECT_NO_THROW (loaded = presets.loadPreset ("Case")) << c.description;
        EXPECT_EQ (loaded, c.loads) << c.description;
        EXPECT_FLOAT_EQ (valueOf (tree, "mix"), c.expectedMix) << c.description;
    }

    EXPECT_FALSE (presets.loadPreset ("No such preset"));
    // A directory with the preset extension is not a loadable preset.
    presets.getPresetDirectory().getChildFile (juce::String ("Folder") + PresetManager::fileExtension).createDirectory();
    EXPECT_FALSE (presets.loadPreset ("Folder"));
}

#if ! JUCE_WINDOWS
/** Every file under the folder except those in the preset folder and the diagnostic log, which
    the watchdog thread writes whenever it likes, with its content. */
std::map<juce::String, juce::String> filesOutside (const juce::File& folder, const juce::File& presetFolder)
{
    std::map<juce::String, juce::String> files;
    // The search is recursive, so files the names below could reach anywhere under the config home
    // are included.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
        if (! file.isAChildOf (presetFolder) && ! file.hasFileExtension ("log"))
            files[file.getFullPathName()] = file.loadFileAsString();
    return files;
}

TEST_F (Presets, ARestoredNameThatLooksLikeAPathStaysInThePresetFolder)
{
    // This is the processor's own manager, whose folder lies under the redirected config home.
    auto& presets = processor.getPresetManager();
    // Names may hold slashes, so a host's block can bring back any path as the current name.
    // Where that path leads out of the folder, a preset waits there to be read, replaced or deleted.
    const juce::String names[] = { "../../x", "..\\..\\x",
                                   configHome.folder.getChildFile ("elsewhere").getFullPathName() };
    for (const auto& name : names)
    {
        // This is the file a plain join of folder and name would reach. When it lies outside the
        // folder, a preset with mix 99 is placed there.
        const auto lure = presets.getPresetDirectory().getChildFile (name + PresetManager::fileExtension);
        if (! lure.isAChildOf (presets.getPresetDirectory()))
        {
            lure.getParentDirectory().createDirectory();
            ASSERT_TRUE (lure.replaceWithText (R"(<PARAMS><PARAM id="mix" value="99"/></PARAMS>)"));
        }

        // Builds a state block as a host would return it, with a record naming the current preset,
        // and restores it.
        auto state = tree.copyState();
        state.appendChild (juce::ValueTree (PresetManager::stateRecordType, { { "name", name } }), nullptr);
        juce::MemoryBlock block;
        {
            juce::MemoryOutputStream stream (block, false);
            state.writeToStream (stream);
        }
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        // The restored name is kept exactly as given.
        ASSERT_EQ (presets.getCurrentPresetName(), name);

        const auto outsideBefore = filesOutside (configHome.folder, presets.getPresetDirectory());
        setValue (tree, "mix", 40.0f);
        // Loading by that name must fail rather than read the 99 preset outside.
        EXPECT_FALSE (presets.loadPreset (name)) << name;
        EXPECT_FLOAT_EQ (valueOf (tree, "mix"), 40.0f) << name;
        // Saving under the name puts one preset inside the folder, and loading it gives back 40,
        // not 99.
        ASSERT_TRUE (presets.savePreset (name)) << name;
        EXPECT_EQ (presets.getUserPresetNames().size(), 1) << name;
        ASSERT_TRUE (presets.loadPreset (name)) << name;
        EXPECT_FLOAT_EQ (valueOf (tree, "mix"), 40.0f) << name;
        // After deleting it the name is no longer listed, so stepping starts at the first preset.
        presets.deletePreset (name);
        EXPECT_TRUE (presets.getUserPresetNames().isEmpty()) << name;
        presets.stepPreset (+1);
        EXPECT_EQ (presets.getCurrentPresetName(), "Default") << name;

        // Nothing outside the preset folder was read into the sound, replaced or removed.
        EXPECT_EQ (filesOutside (configHome.folder, presets.getPresetDirectory()), outsideBefore) << name;
    }
}
#endif
} // namespace
