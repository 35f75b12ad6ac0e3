#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tilvane::detect {

/// One timed stage of the step timer.
struct TProfResults {
    std::uint32_t interval = 0; ///< milliseconds since the previous record or reset
    std::string name;           ///< the stage that has just ended
};

/// Every stage recorded since the last reset, in order. Process-wide diagnostic record; the
/// user interface never shows it. Single-threaded use only.
extern std::vector<TProfResults> ProfResults;

/// Millisecond tick of the last record or reset; 0 at program start.
extern std::uint32_t LastTick;

/// A monotonic millisecond tick that wraps at 2^32.
std::uint32_t TickCount();

/// Records that the stage `name` has ended. An empty name resets the timer: `LastTick`
/// becomes the current tick and `ProfResults` is emptied.
void ProfileStep(const std::string& name);

} // namespace tilvane::detect
