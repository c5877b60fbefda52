#include "ProcessorBase.h"

#include "DenormalGuard.h"
#include "DiagnosticLog.h"
#include "FreezeWatchdog.h"
#include "ParameterFactory.h"

namespace kelm::core
{
namespace
{
    juce::AudioProcessorValueTreeState::ParameterLayout withBypass (
        juce::AudioProcessorValueTreeState::ParameterLayout layout)
    {
        layout.add (ParameterFactory::makeBypass());
        return layout;
    }
} // namespace

ProcessorBase::ProcessorBase (ProcessorInfo description, juce::AudioProcessorValueTreeState::ParameterLayout layout,
                              std::vector<FactoryPreset> factoryPresets)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      info (std::move (description)),
      stateManager (info.stateVersion, *this, withBypass (std::move (layout))),
      presetManager (stateManager.parameters, info.name, info.stateVersion, std::move (factoryPresets))
{
    bypassParameter = dynamic_cast<juce::AudioParameterBool*> (
        stateManager.parameters.getParameter (ParameterFactory::bypassId));

    auto& diagnosticLog = DiagnosticLog::instance();
    diagnosticLog.nameLogAfter (info.name.toStdString());
    FreezeWatchdog::instance().processorCreated();
    diagnosticLog.log ("processor CTOR %s v%s", info.name.toRawUTF8(), info.version.toRawUTF8());
}

ProcessorBase::~ProcessorBase()
{
    DiagnosticLog::instance().log ("processor DTOR %s", info.name.toRawUTF8());
    FreezeWatchdog::instance().processorDestroyed();
}

const juce::String ProcessorBase::getName() const { return info.name; }

void ProcessorBase::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    DiagnosticLog::instance().log ("prepareToPlay sr=%.0f block=%d", sampleRate, samplesPerBlock);
    maxBlockSize = juce::jmax (1, samplesPerBlock);
    prepareDsp (sampleRate, maxBlockSize);
    prepared = true;
}

void ProcessorBase::releaseResources()
{
    prepared = false;
    releaseDsp();
}

void ProcessorBase::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const DenormalGuard flushDenormals;
    FreezeWatchdog::instance().beatAudio();

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    outputSilent = false;
    if (prepared && numChannels > 0 && numSamples > 0)
    {
        if (numSamples <= maxBlockSize)
            outputSilent = processSubBlock (buffer);
        else
        {
            // Sub-blocks refer to the host's memory, so splitting allocates nothing.
            auto* const* channels = buffer.getArrayOfWritePointers();
            outputSilent = true;
            for (int offset = 0; offset < numSamples; offset += maxBlockSize)
            {
                juce::AudioBuffer<float> subBlock (channels, numChannels, offset,
                                                   juce::jmin (maxBlockSize, numSamples - offset));
                outputSilent = processSubBlock (subBlock) && outputSilent;
            }
        }
    }
    // A host's mark holds for the block it came with.
    inputMarkedSilent = false;
}

// Returns whether processDsp marked the block's output silent.
bool ProcessorBase::processSubBlock (juce::AudioBuffer<float>& block)
{
    dspOutputSilent = false;
    processDsp (block);
    return dspOutputSilent;
}

double ProcessorBase::getTailLengthSeconds() const { return 0.0; }
bool ProcessorBase::acceptsMidi() const { return false; }
bool ProcessorBase::producesMidi() const { return false; }
juce::AudioProcessorParameter* ProcessorBase::getBypassParameter() const { return bypassParameter; }
bool ProcessorBase::hasEditor() const { return true; }
int ProcessorBase::getNumPrograms() { return 1; }
int ProcessorBase::getCurrentProgram() { return 0; }
void ProcessorBase::setCurrentProgram (int) {}

// VST3 hosts receive the single program as a program list, and a list entry without a name
// is rejected by the SDK's validator.
const juce::String ProcessorBase::getProgramName (int) { return "Default"; }

void ProcessorBase::changeProgramName (int, const juce::String&) {}

// The block carries the current preset's record, so a reopened project shows the preset's name
// and whether it was modified, as it did when saved.
void ProcessorBase::getStateInformation (juce::MemoryBlock& destination)
{
    stateManager.getState (destination, presetManager.createStateRecord());
}

// A block without a record, as every block written before there was one, leaves the current
// preset as it is.
void ProcessorBase::setStateInformation (const void* data, int sizeInBytes)
{
    const auto record = stateManager.setState (data, sizeInBytes, PresetManager::stateRecordType);
    if (record.isValid())
        presetManager.restoreStateRecord (record);
}

bool ProcessorBase::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& mainSet = layouts.getMainOutputChannelSet();
    if (layouts.getMainInputChannelSet() != mainSet || mainSet.isDisabled())
        return false;

    if (info.stereoOnly)
        return mainSet == juce::AudioChannelSet::stereo();

    return mainSet == juce::AudioChannelSet::mono() || mainSet == juce::AudioChannelSet::stereo();
}
} // namespace kelm::core
