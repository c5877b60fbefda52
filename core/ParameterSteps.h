#pragma once

namespace kelm::core::parameterSteps
{
/** The house steps of each unit, fine enough that no drag or typed value looks quantised. */
inline constexpr float milliseconds = 0.01f;
inline constexpr float hertz = 0.1f;
inline constexpr float percent = 0.1f;
} // namespace kelm::core::parameterSteps
