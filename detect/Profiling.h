#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tilvane::detect {

/// One timed stage of the step timer.
struct ProfileStage {
    std::uint32_t interval = 0; ///< milliseconds since the previous record or reset
    std::string name;           ///< the stage that has just ended
};

/// Every stage recorded since the last reset, in order. Process-wide diagnostic record; the
/// user interface never shows it. Each thread keeps its own record, so pages detected in
/// parallel do not share it; at most kMaxProfResults entries are kept (the oldest go first).
extern thread_local std::vector<ProfileStage> ProfResults;

inline constexpr std::size_t kMaxProfResults = 18 * 1000;

/// Millisecond tick of the last record or reset; 0 at program start.
extern thread_local std::uint32_t LastTick;

/// A monotonic millisecond tick that wraps at 2^32.
std::uint32_t TickCount();

/// Records that the stage `name` has ended. An empty name resets the timer: `LastTick`
/// becomes the current tick and `ProfResults` is emptied.
void ProfileStep(const std::string& name);

} // namespace tilvane::detect
