// What the delay editor costs the message thread: opening it up to its first picture, a full
// repaint at 100 % and 200 %, and how often it paints while nothing happens. Needs an X display
// (run it under xvfb-run).
#include "PaintProbe.h"
#include "RegisteredBenchmarks.h"
#include "SilentAudio.h"
#include "hosting/LenientXErrors.h"
#include "hosting/MessageLoop.h"
#include "hosting/ScopedConfigHome.h"
#include "plugins/delay/plugin/ProcessorWithEditor.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <memory>

namespace
{
using Processor = kelm::plugins::kelmdelay::ProcessorWithEditor;
using namespace std::chrono_literals;

constexpr int baseWidth = 640;
constexpr int baseHeight = 496;

std::unique_ptr<juce::AudioProcessorEditor> openEditor (Processor& processor, int scale)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setSize (baseWidth * scale, baseHeight * scale);
    return editor;
}

// The peer renders a window with JUCE's software renderer, as this does into an image.
void paintWhole (juce::AudioProcessorEditor& editor, juce::Image& image)
{
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
}

void openToFirstPaint (benchmark::State& state)
{
    Processor processor;
    juce::Image image (juce::Image::ARGB, baseWidth, baseHeight, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        auto editor = openEditor (processor, 1);
        paintWhole (*editor, image);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}

void fullRepaint (benchmark::State& state)
{
    const auto scale = (int) state.range (0);
    Processor processor;
    auto editor = openEditor (processor, scale);
    juce::Image image (juce::Image::ARGB, baseWidth * scale, baseHeight * scale, true, juce::SoftwareImageType());
    paintWhole (*editor, image); // the knob bodies are rendered once per scale
    for (auto _ : state)
        paintWhole (*editor, image);
}

void idlePaints (benchmark::State& state)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 512);
    SilentAudio audio (processor);
    auto editor = openEditor (processor, 1);
    PaintProbe probe;
    probe.attachTo (*editor);

    const auto listPaints = [&] (const char* when)
    {
        std::map<juce::String, int> byComponent;
        for (const auto& area : probe.areas)
            ++byComponent[probe.whatFills (area) + " " + area.toString()];
        for (const auto& [what, count] : byComponent)
            std::cerr << "  " << when << ": " << count << " x " << what << "\n";
    };

    // The first pictures, the first polls of the timers and the scale file's write.
    editor->addToDesktop (0);
    editor->setVisible (true);
    kelm::hosting::serveMessages (1500ms);
    state.counters["paintsWhileOpening"] = (double) probe.areas.size();
    listPaints ("opening");

    for (auto _ : state)
    {
        probe.areas.clear();
        kelm::hosting::serveMessages (2000ms);
        state.counters["paints"] = (double) probe.areas.size();
    }
    listPaints ("idle");

    // The same count after the host moves the feedback, which shows that the probe sees paints.
    probe.areas.clear();
    juce::AudioProcessorParameter& feedback = processor.getParameterHandles()[kelm::plugins::kelmdelay::model::feedback].parameter;
    feedback.setValueNotifyingHost (feedback.getValue() + 0.1f);
    kelm::hosting::serveMessages (2000ms);
    state.counters["paintsAfterAChange"] = (double) probe.areas.size();
    listPaints ("after a change");
}
} // namespace

BENCHMARK (openToFirstPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (fullRepaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (idlePaints)->Iterations (1)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // The editor writes its scale file under the user's settings; keep it out of the real ones.
    const kelm::hosting::ScopedConfigHome configHome;
    const juce::ScopedJuceInitialiser_GUI gui;
    kelm::hosting::installLenientXErrorHandler();

    return kelm::bench::runRegisteredBenchmarks (argc, argv);
}
