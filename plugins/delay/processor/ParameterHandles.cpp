/*
 * Binds each parameter the model describes to the tree's parameter object and its raw atomic
 * value, in the model's order, so handles[i] belongs to model::parameters[i]. Construction checks
 * every binding and throws std::logic_error when an ID is missing or its parameter's JUCE type
 * does not fit its kind. load then copies the atomic values into one model::Values array for the
 * audio thread.
 */
#include "ParameterHandles.h"

#include <stdexcept>
#include <utility>

namespace kelm::plugins::kelmdelay
{
namespace
{
    // Choice for noteValue and Bool for onOff; the three continuous kinds break out of the switch
    // and share the float check below.
    bool hasTypeOf (model::Kind kind, juce::RangedAudioParameter& parameter)
    {
        switch (kind)
        {
            case model::Kind::noteValue: return dynamic_cast<juce::AudioParameterChoice*> (&parameter) != nullptr;
            case model::Kind::onOff: return dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr;
            case model::Kind::milliseconds:
            case model::Kind::hertz:
            case model::Kind::percent: break;
        }
        return dynamic_cast<juce::AudioParameterFloat*> (&parameter) != nullptr;
    }

    ParameterHandles::Handle bind (juce::AudioProcessorValueTreeState& tree, const model::Parameter& described)
    {
        auto* parameter = tree.getParameter (described.id);
        auto* value = tree.getRawParameterValue (described.id);
        // Both lookups must succeed, since the Handle keeps references to both.
        if (parameter == nullptr || value == nullptr || ! hasTypeOf (described.kind, *parameter))
            throw std::logic_error (std::string ("the delay's parameter \"") + described.id
                                    + "\" is missing from the parameter tree or has another type");
        return { *parameter, *value };
    }

    // The pack 0..N-1 builds each array element directly from bind, in order, because a Handle
    // holds references and so cannot be made empty and assigned later.
    template <std::size_t... index>
    std::array<ParameterHandles::Handle, sizeof...(index)> bindAll (juce::AudioProcessorValueTreeState& tree,
                                                                    std::index_sequence<index...>)
    {
        return { bind (tree, *model::parameters[index])... };
    }
} // namespace

ParameterHandles::ParameterHandles (juce::AudioProcessorValueTreeState& tree)
    : handles (bindAll (tree, std::make_index_sequence<model::parameters.size()>()))
{
}

model::Values ParameterHandles::load() const noexcept
{
    model::Values values {};
    // Each slot is copied with the same index it has in the handles, so the values keep the
    // model's order.
    for (std::size_t index = 0; index < values.size(); ++index)
        values[index] = handles[index].load();
    return values;
}
} // namespace kelm::plugins::kelmdelay
