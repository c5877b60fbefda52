/*
 * Measures two paint costs for each of seven widgets at 100% and 200%. The first benchmark times
 * painting a freshly built widget, with its caches empty. The second times painting a widget that
 * has already painted once. One Editor holds the processor state, theme, look and feel and fonts
 * that every widget binds to. The cases are registered with a pointer to it, so it must outlive
 * the benchmark run.
 */
#include "RegisteredBenchmarks.h"
#include "core/ParameterFactory.h"
#include "gui/BottomBar.h"
#include "gui/kelm_Typography.h"
#include "gui/Knob.h"
#include "gui/LevelMeter.h"
#include "gui/LookAndFeel.h"
#include "gui/PopupSelector.h"
#include "gui/RoundToggle.h"
#include "gui/SectionLabel.h"
#include "gui/Toggle.h"
#include "gui/TooltipLayer.h"
#include "gui/ValueChip.h"
#include "hosting/ScopedConfigHome.h"
#include "plugins/delay/editor/Editor.h"
#include "plugins/delay/processor/ParameterTexts.h"
#include "plugins/delay/processor/Processor.h"

#include <benchmark/benchmark.h>

#include <functional>

// What one widget costs to paint into an image at a window scale: the first paint of a new
// widget (shadow and body caches empty) and every repaint after it.
namespace
{
using namespace kelm::gui;
using kelm::core::MeterLevels;

// Holds what the widgets borrow. Its members are built in declaration order, so the look and feel
// sees the finished theme. The typeface handle is kept for the Editor's whole life.
struct Editor
{
    kelm::plugins::kelmdelay::Processor processor;
    const Theme theme = makeTheme (kelm::plugins::kelmdelay::Editor::accent());
    LookAndFeel lookAndFeel { theme };
    const std::shared_ptr<juce::SharedResourcePointer<TypefaceCache>> typefaces = acquireTypefaces();
    MeterLevels levels;
};

struct WidgetCase
{
    const char* name;
    juce::Rectangle<int> bounds;
    std::function<std::unique_ptr<juce::Component>()> make;
};

// Each factory builds a widget bound to the processor's parameter state, so every benchmark
// iteration can make a new instance.
std::vector<WidgetCase> widgetCases (Editor& editor)
{
    namespace model = kelm::plugins::kelmdelay::model;
    namespace texts = kelm::plugins::kelmdelay::texts;
    auto& state = editor.processor.getStateManager();
    const auto& theme = editor.theme;
    return {
        { "Knob", { Knob::cellWidth, Knob::cellHeight }, [&] { return std::make_unique<Knob> (state, model::time.id, texts::caption (model::time), theme, false, texts::tooltip (model::time), Knob::Large); } },
        { "ValueChip", { 64, 20 }, [&] { return std::make_unique<ValueChip> (state, model::mix.id, theme, texts::tooltip (model::mix)); } },
        { "Toggle", { 96, 24 }, [&] { return std::make_unique<Toggle> (state, model::pingpong.id, texts::caption (model::pingpong), texts::tooltip (model::pingpong)); } },
        { "RoundToggle", { 28, 28 }, [&] { return std::make_unique<RoundToggle> (state, kelm::core::ParameterFactory::bypassId, RoundToggle::Power, theme, kelm::gui::BottomBar::bypassTooltip()); } },
        { "SectionLabel", { 400, 16 }, [&] { return std::make_unique<SectionLabel> ("delay", theme); } },
        { "PopupSelector", { 96, 24 }, [&] { return std::make_unique<PopupSelector> (state, model::sync.id, theme, texts::tooltip (model::sync)); } },
        { "LevelMeter", { 36, 215 }, [&] { return std::make_unique<LevelMeter> (editor.levels, theme, 2, "in"); } },
    };
}

// The image is sized in physical pixels, so 96×24 at 2.0 becomes 192×48, and it starts cleared.
// The transform lets the widget paint in its own logical coordinates.
void paintAtScale (juce::Component& widget, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) widget.getWidth() * scale),
                       juce::roundToInt ((float) widget.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    widget.paintEntireComponent (g, false);
}

// Widgets come out of the factory without bounds or look and feel, so both are set here before any
// paint.
std::unique_ptr<juce::Component> makeWidget (const WidgetCase& widgetCase, Editor& editor)
{
    auto widget = widgetCase.make();
    widget->setLookAndFeel (&editor.lookAndFeel);
    widget->setBounds (widgetCase.bounds);
    return widget;
}

// Construction and destruction run with the timer paused, so each iteration times only one paint
// of an uncached widget.
void firstPaint (benchmark::State& benchmarkState, Editor* editor, const WidgetCase& widgetCase, float scale)
{
    for (auto _ : benchmarkState)
    {
        benchmarkState.PauseTiming();
        auto widget = makeWidget (widgetCase, *editor);
        benchmarkState.ResumeTiming();
        paintAtScale (*widget, scale);
        benchmarkState.PauseTiming();
        widget.reset();
        benchmarkState.ResumeTiming();
    }
}

// One untimed paint before the loop fills the caches, so the loop measures only repaints.
void repaint (benchmark::State& benchmarkState, Editor* editor, const WidgetCase& widgetCase, float scale)
{
    auto widget = makeWidget (widgetCase, *editor);
    paintAtScale (*widget, scale);
    for (auto _ : benchmarkState)
        paintAtScale (*widget, scale);
}
} // namespace

// The GUI initialiser must exist before any Graphics or font work, and it outlives the inner
// scope, so the Editor is destroyed first.
int main (int argc, char** argv)
{
    const kelm::hosting::ScopedConfigHome configHome;
    const juce::ScopedJuceInitialiser_GUI juce;
    {
        Editor editor;
        const auto cases = widgetCases (editor);
        for (const auto& widgetCase : cases)
            for (const auto scale : { 1.0f, 2.0f })
            {
                // Scale 2.0 gives the suffix "/200%".
                const auto suffix = "/" + std::to_string (juce::roundToInt (scale * 100)) + "%";
                // The name string is a temporary; the library keeps its own copy, along with the
                // case and the scale, while the editor goes in only as a pointer.
                benchmark::RegisterBenchmark ((std::string ("FirstPaint/") + widgetCase.name + suffix).c_str(), firstPaint, &editor, widgetCase, scale)
                    ->Unit (benchmark::kMicrosecond);
                benchmark::RegisterBenchmark ((std::string ("Repaint/") + widgetCase.name + suffix).c_str(), repaint, &editor, widgetCase, scale)
                    ->Unit (benchmark::kMicrosecond);
            }

        // Returning from inside the scope keeps the Editor alive until every registered benchmark
        // has run.
        return kelm::bench::runRegisteredBenchmarks (argc, argv);
    }
}
