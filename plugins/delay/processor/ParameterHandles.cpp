#include "ParameterHandles.h"

#include "plugins/delay/dsp/DelayModel.h"

#include <stdexcept>

namespace kelm::plugins::kelmdelay
{
namespace
{
    template <typename Parameter>
    ParameterHandles::Handle<Parameter> bind (juce::AudioProcessorValueTreeState& tree, const char* id)
    {
        auto* parameter = dynamic_cast<Parameter*> (tree.getParameter (id));
        auto* value = tree.getRawParameterValue (id);
        if (parameter == nullptr || value == nullptr)
            throw std::logic_error (std::string ("the delay's parameter \"") + id
                                    + "\" is missing from the parameter tree or has another type");
        return { *parameter, *value };
    }
} // namespace

ParameterHandles::ParameterHandles (juce::AudioProcessorValueTreeState& tree)
    : time (bind<juce::AudioParameterFloat> (tree, model::time.id)),
      sync (bind<juce::AudioParameterChoice> (tree, model::sync.id)),
      feedback (bind<juce::AudioParameterFloat> (tree, model::feedback.id)),
      tone (bind<juce::AudioParameterFloat> (tree, model::tone.id)),
      pingpong (bind<juce::AudioParameterBool> (tree, model::pingpong.id)),
      mix (bind<juce::AudioParameterFloat> (tree, model::mix.id))
{
}
} // namespace kelm::plugins::kelmdelay
