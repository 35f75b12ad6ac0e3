/*
 * A per-thread step timer: an empty name resets it, and each later call records the milliseconds
 * since the previous call under the name of the stage that ended.
 */
#include "detect/Profiling.h"

#include <chrono>

namespace tilvane::detect {

thread_local std::vector<ProfileStage> ProfResults;
thread_local std::uint32_t LastTick = 0;

std::uint32_t TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void ProfileStep(const std::string& name) {
    if (name.empty()) {
        LastTick = TickCount();
        ProfResults.clear();
        return;
    }
    // Unsigned subtraction, so a wrap of the tick still gives the elapsed time.
    if (ProfResults.size() >= kMaxProfResults)
        ProfResults.erase(ProfResults.begin(), ProfResults.begin() + kMaxProfResults / 2);
    ProfResults.push_back(ProfileStage{TickCount() - LastTick, name});
    // The next interval starts from after the record is stored.
    LastTick = TickCount();
}

} // namespace tilvane::detect
