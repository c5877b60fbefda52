#pragma once

#include "plugins/delay/dsp/DelayModel.h"

#include <juce_core/juce_core.h>

/** What the delay's window says of a parameter, from the model. */
namespace kelm::plugins::kelmdelay::texts
{
/** The lower-case name a control is captioned with, "ping-pong" for "Ping-Pong". */
juce::String caption (const model::Parameter& parameter);

/** The tooltip, with the range printed in the parameter's unit: "Feedback: Rückkopplung 0-95 %". */
juce::String tooltip (const model::Parameter& parameter);

/** The English of one of the parameters' tooltips; empty for any other text. */
juce::String englishTooltip (const juce::String& german);
} // namespace kelm::plugins::kelmdelay::texts
