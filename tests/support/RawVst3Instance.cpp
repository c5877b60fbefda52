/*
 * Drives a VST3 module directly through its SDK interfaces. The constructor creates the component
 * and the controller from the first two factory classes, initialises both with no host context and
 * connects them to each other in both directions. startProcessing sets up stereo buses and
 * activates processing; process wraps a JUCE buffer in ProcessData and keeps a running
 * ProcessContext and the output silence flags between calls. stopProcessing, which the destructor
 * also calls, stops and deactivates, and the destructor then disconnects and terminates in the
 * reverse order of setup.
 */
#include "RawVst3Instance.h"

#include <pluginterfaces/vst/ivstmessage.h>

#include <stdexcept>

namespace kelm::test
{
using namespace Steinberg;

namespace
{
    // Creates the class with the given ID and interface, then initialises it. Either failure
    // throws with the class's category in the message.
    template <typename Interface>
    IPtr<Interface> createClass (IPluginFactory& factory, const hosting::FactoryClass& description)
    {
        void* object = nullptr;
        if (factory.createInstance (reinterpret_cast<FIDString> (description.classId.data()), Interface::iid, &object)
                != kResultOk
            || object == nullptr)
            throw std::runtime_error ("cannot create " + description.category.toStdString());

        // The false tells IPtr not to add a reference, since createInstance already handed over
        // one reference.
        const IPtr<Interface> created (static_cast<Interface*> (object), false);
        if (created->initialize (nullptr) != kResultOk)
            throw std::runtime_error ("cannot initialise " + description.category.toStdString());
        return created;
    }

    void connect (FUnknown* from, FUnknown* to)
    {
        // Each side is queried for IConnectionPoint. If either side lacks it, nothing is connected
        // and no error is raised.
        const FUnknownPtr<Vst::IConnectionPoint> source (from), destination (to);
        if (source != nullptr && destination != nullptr)
            source->connect (destination);
    }

    void disconnect (FUnknown* from, FUnknown* to)
    {
        const FUnknownPtr<Vst::IConnectionPoint> source (from), destination (to);
        if (source != nullptr && destination != nullptr)
            source->disconnect (destination);
    }
} // namespace

RawVst3Instance::RawVst3Instance (const juce::File& bundle) : module (bundle)
{
    // The factory lists the audio module first and its edit controller second.
    const auto classes = module.readClasses();
    // at() throws std::out_of_range if the factory lists fewer than two classes.
    component = createClass<Vst::IComponent> (module.getFactory(), classes.at (0));
    controller = createClass<Vst::IEditController> (module.getFactory(), classes.at (1));
    // The audio processor is the same object as the component, reached by querying it for
    // IAudioProcessor.
    processor = FUnknownPtr<Vst::IAudioProcessor> (component);
    if (processor == nullptr)
        throw std::runtime_error ("the component has no audio processor");

    // Connecting both directions lets messages go from the component to the controller and back.
    connect (component, controller);
    connect (controller, component);
}

RawVst3Instance::~RawVst3Instance()
{
    stopProcessing();
    disconnect (controller, component);
    disconnect (component, controller);
    controller->terminate();
    component->terminate();
}

void RawVst3Instance::startProcessing (double sampleRate, int maxBlockSize)
{
    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    // One input bus and one output bus, both stereo, passed as arrays of length 1.
    processor->setBusArrangements (&stereo, 1, &stereo, 1);
    // Without this the wrapper hands the processor silence and the host's output stays as it was.
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);

    // The fields are the process mode, the 32-bit sample size, the largest block that will be
    // passed and the sample rate.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlockSize, sampleRate };
    if (processor->setupProcessing (setup) != kResultOk || component->setActive (true) != kResultOk)
        throw std::runtime_error ("cannot start processing");
    processor->setProcessing (true);
    // This flag lets stopProcessing do nothing when processing was never started or was already
    // stopped.
    processing = true;

    // The tempo is marked valid and the transport as playing, so tempo-synced code has a tempo to
    // read.
    context.sampleRate = sampleRate;
    context.tempo = 120.0;
    context.state = Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kPlaying;
}

void RawVst3Instance::stopProcessing()
{
    if (! processing)
        return;

    processor->setProcessing (false);
    component->setActive (false);
    processing = false;
}

tresult RawVst3Instance::process (juce::AudioBuffer<float>& buffer, Vst::IParameterChanges& changes, uint64 inputSilenceFlags)
{
    // Input and output share the same channel pointers, so the plug-in processes the buffer in
    // place.
    Vst::AudioBusBuffers input {}, output {};
    input.numChannels = output.numChannels = buffer.getNumChannels();
    input.silenceFlags = inputSilenceFlags;
    output.silenceFlags = outputSilenceFlags;
    // The SDK's buffers are not const; the host keeps ownership of the channel pointers.
    input.channelBuffers32 = output.channelBuffers32 = const_cast<float**> (buffer.getArrayOfWritePointers());

    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = buffer.getNumSamples();
    data.numInputs = data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    data.inputParameterChanges = &changes;
    data.processContext = &context;

    const auto result = processor->process (data);
    outputSilenceFlags = output.silenceFlags;
    // The project time advances by each block's length. For example, after two calls with 512
    // samples each, the third call sees position 1024.
    context.projectTimeSamples += buffer.getNumSamples();
    return result;
}
} // namespace kelm::test
