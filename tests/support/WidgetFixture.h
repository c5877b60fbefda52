#pragma once

#include "ParameterValues.h"
#include "gui/Theme.h"
#include "hosting/ScopedConfigHome.h"
#include "plugins/delay/plugin/ProcessorWithEditor.h"

#include <gtest/gtest.h>

namespace kelm::test
{
/** Widgets bound to the delay's real parameter tree, in the editor's theme, with the
    processor's files kept out of the user's home folder. Parameter values are read and set in
    their own units through ParameterValues.h on `state.parameters`. */
class WidgetFixture : public testing::Test
{
protected:
    kelm::hosting::ScopedConfigHome configHome;
    kelm::plugins::kelmdelay::ProcessorWithEditor processor;
    kelm::core::StateManager& state = processor.getStateManager();
    const kelm::gui::Theme theme = kelm::gui::makeTheme (juce::Colour (0xff4a3fc9));
};
} // namespace kelm::test
