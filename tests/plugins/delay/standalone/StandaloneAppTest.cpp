#include "ChildProgram.h"
#include "ComponentSearch.h"
#include "DiagnosticsSandbox.h"
#include "ProductInfo.h"
#include "ProgramWindow.h"
#include "gui/Theme.h"
#include "hosting/WindowCapture.h"
#include "plugins/delay/editor/Editor.h"
#include "plugins/delay/plugin/ProcessorWithEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <thread>

// The standalone program started as a user starts it, on the X display, with no audio device and
// a fresh settings folder: its window, what a close request does, and what it leaves behind.
namespace
{
using kelm::test::ChildProgram;
using kelm::test::ProgramWindow;

const std::string program (KELM_DELAY_STANDALONE);
const std::string product (kelm::product::name);
constexpr int editorWidth = 640;
constexpr int editorHeight = 496;
// JUCE's bar over the editor while the audio input is muted.
constexpr int mutedInputBarHeight = 30;
constexpr std::chrono::seconds startLimit { 30 };
constexpr std::chrono::seconds paintLimit { 10 };
constexpr std::chrono::seconds quitLimit { 2 };

/** JUCE draws the program window's title bar and resizable border itself, around its content. */
juce::BorderSize<int> windowFrame()
{
    juce::DocumentWindow window ({}, juce::Colours::black,
                                 juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    window.setResizable (true, false);
    return window.getContentComponentBorder();
}

/** The program in the sandbox's settings folder, with a home of its own and no sound card or
    JACK server to reach, so nothing is played or recorded while the test runs. */
class StandaloneAppTest : public testing::Test
{
protected:
    std::unique_ptr<ChildProgram> start()
    {
        const auto home = sandbox.root() / "home";
        std::filesystem::create_directories (home);
        const auto alsaConfig = sandbox.root() / "no-sound-cards.conf";
        const std::ofstream emptyAlsaConfig (alsaConfig);
        return std::make_unique<ChildProgram> (program,
                                               std::map<std::string, std::string> {
                                                   { "HOME", home.string() },
                                                   { "ALSA_CONFIG_PATH", alsaConfig.string() },
                                                   { "JACK_DEFAULT_SERVER", "kelm-test-no-server" } });
    }

    void waitForWindowOf (const ChildProgram& app)
    {
        ASSERT_TRUE (window.waitForWindowOf (app.processId(), startLimit)) << "the program shows no window";
        EXPECT_EQ (window.title(), product);
    }

    ProgramWindow::Size contentSize() const
    {
        const auto frame = windowFrame();
        const auto size = window.size();
        return { size.width - frame.getLeftAndRight(), size.height - frame.getTopAndBottom() };
    }

    /** How much of the window's content is drawn in the colour, once it shows that much. */
    float contentShareOnceShown (juce::Colour colour, float expectedShare) const
    {
        const auto frame = windowFrame();
        const auto size = contentSize();
        const juce::Rectangle<int> content (frame.getLeft(), frame.getTop(), size.width, size.height);
        const kelm::hosting::WindowCapture capture;
        const auto deadline = std::chrono::steady_clock::now() + paintLimit;
        for (;;)
        {
            const auto image = capture.capture (window.nativeHandle());
            int count = 0;
            for (int y = content.getY(); y < content.getBottom(); ++y)
                for (int x = content.getX(); x < content.getRight(); ++x)
                    count += image.getPixelAt (x, y) == colour ? 1 : 0;
            const auto share = (float) count / (float) (size.width * size.height);
            if (share >= expectedShare || std::chrono::steady_clock::now() >= deadline)
                return share;
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
    }

    std::filesystem::path settingsFile() const
    {
        return sandbox.root() / "Kelm Audio" / product / "standalone.settings";
    }

    std::string settingsText() const
    {
        std::ifstream stream (settingsFile());
        return { std::istreambuf_iterator<char> (stream), {} };
    }

    DiagnosticsSandbox sandbox;
    ProgramWindow window;
};

TEST_F (StandaloneAppTest, FirstStartShowsTheEditorAloneAtItsSize)
{
    auto app = start();
    ASSERT_NO_FATAL_FAILURE (waitForWindowOf (*app));
    const auto content = contentSize();
    EXPECT_EQ (content.width, editorWidth);
    EXPECT_EQ (content.height, editorHeight) << "the muted input's bar shows above the editor";
}

TEST_F (StandaloneAppTest, SaysOverTheEditorThatNoAudioDeviceIsOpen)
{
    auto app = start();
    ASSERT_NO_FATAL_FAILURE (waitForWindowOf (*app));
    // The notice is a panel of the editor's theme, on the surface colour that the editor shows
    // elsewhere only on its meters' tracks; the panel takes a fifth of the content, its text and
    // buttons included.
    const auto surface = kelm::gui::makeTheme (kelm::plugins::kelmdelay::Editor::accent()).surface;
    EXPECT_GT (contentShareOnceShown (surface, 0.12f), 0.12f);
}

TEST_F (StandaloneAppTest, KeepsTheInputMutedWhenTheUserMutedIt)
{
    std::filesystem::create_directories (settingsFile().parent_path());
    std::ofstream (settingsFile()) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<PROPERTIES><VALUE name=\"shouldMuteInput\" val=\"1\"/></PROPERTIES>\n";

    auto app = start();
    ASSERT_NO_FATAL_FAILURE (waitForWindowOf (*app));
    const auto content = contentSize();
    EXPECT_EQ (content.width, editorWidth);
    EXPECT_EQ (content.height, editorHeight + mutedInputBarHeight);
}

/** Where a button of the editor, found by its title, lies in the editor at its base size. */
juce::Point<int> editorButtonCentre (const juce::String& title)
{
    kelm::plugins::kelmdelay::ProcessorWithEditor processor;
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& button = kelm::test::the<juce::Button> (*editor, [&title] (juce::Button& b) { return b.getTitle() == title; });
    return editor->getLocalArea (&button, button.getLocalBounds()).getCentre();
}

/** The name of the preset that the program's saved state holds as current. */
juce::String currentPresetInSettings (const std::filesystem::path& settings)
{
    const auto xml = juce::XmlDocument::parse (juce::File (settings.string()));
    if (xml == nullptr)
        return "(no settings)";
    juce::MemoryBlock state;
    if (const auto* value = xml->getChildByAttribute ("name", "filterState"))
        state.fromBase64Encoding (value->getStringAttribute ("val"));
    return juce::ValueTree::readFromData (state.getData(), state.getSize()).getChildWithName ("PRESET")["name"];
}

/** Clicks through the X server move the display's one pointer, and land in whichever window is
    on top there, so these run alone. */
using StandaloneAppClickedTest = StandaloneAppTest;

TEST_F (StandaloneAppClickedTest, ThePresetArrowsPassOverAPresetThatCannotBeRead)
{
    const auto presetFolder = sandbox.root() / "Kelm Audio" / product / "Presets";
    std::filesystem::create_directories (presetFolder);
    std::ofstream (presetFolder / "aa broken.kelmpreset") << "not a preset";
    std::ofstream (presetFolder / "zz good.kelmpreset") << "<PARAMS/>";
    const auto previous = editorButtonCentre ("previous preset");

    auto app = start();
    ASSERT_NO_FATAL_FAILURE (waitForWindowOf (*app));
    // Once the header is drawn, the editor takes clicks.
    ASSERT_GT (contentShareOnceShown (kelm::gui::makeTheme (juce::Colours::black).barBackground, 0.04f), 0.04f);

    // From no preset: "Default", then round to "zz good", then past "aa broken".
    const auto frame = windowFrame();
    for (int press = 0; press < 3; ++press)
        window.click (frame.getLeft() + previous.x, frame.getTop() + previous.y);
    window.requestClose();
    const auto ending = app->waitForEnd (quitLimit);
    ASSERT_TRUE (ending.has_value());
    EXPECT_EQ (currentPresetInSettings (settingsFile()), "Creative - Halftime Smear");
}

struct CloseRequest
{
    const char* name;
    void (*send) (const ProgramWindow& window, const ChildProgram& app);
};

void PrintTo (const CloseRequest& request, std::ostream* out) { *out << request.name; }

class StandaloneAppQuit : public StandaloneAppTest, public testing::WithParamInterface<CloseRequest>
{
};

TEST_P (StandaloneAppQuit, EndsWithinTwoSecondsSavingItsStateAndLoggingNoError)
{
    auto app = start();
    ASSERT_NO_FATAL_FAILURE (waitForWindowOf (*app));

    const auto requested = std::chrono::steady_clock::now();
    GetParam().send (window, *app);
    const auto ending = app->waitForEnd (quitLimit);
    const auto elapsed
        = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - requested);
    ASSERT_TRUE (ending.has_value()) << "still running " << quitLimit.count() << " s after the close request";
    ASSERT_TRUE (ending->exitStatus.has_value()) << "ended by signal " << ending->signal.value_or (0);
    EXPECT_EQ (*ending->exitStatus, 0);
    std::cout << "ended " << elapsed.count() << " ms after the close request\n";

    // The product marks what went wrong, such as a frozen message thread, with "!!!".
    const auto process = (unsigned long) app->processId();
    const auto lines = sandbox.logLines (product, process);
    ASSERT_FALSE (lines.empty()) << "no diagnostic log at " << sandbox.logPath (product, process);
    for (const auto& line : lines)
        EXPECT_NE (line.message.rfind ("!!!", 0), 0u) << line.message;
    EXPECT_EQ (lines.back().message, "watchdog stopped") << "the processor was not torn down";

    // The wrapper's settings follow $XDG_CONFIG_HOME, with the delay's state in them.
    const auto settings = settingsText();
    EXPECT_NE (settings.find ("name=\"filterState\""), std::string::npos) << settings;
    EXPECT_NE (settings.find ("name=\"shouldMuteInput\" val=\"0\""), std::string::npos) << settings;
}

void closeTheWindow (const ProgramWindow& window, const ChildProgram&) { window.requestClose(); }
void sendSigterm (const ProgramWindow&, const ChildProgram& app) { app.sendSignal (SIGTERM); }

INSTANTIATE_TEST_SUITE_P (CloseRequests, StandaloneAppQuit,
                          testing::Values (CloseRequest { "WindowCloseButton", closeTheWindow },
                                           CloseRequest { "Sigterm", sendSigterm }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
