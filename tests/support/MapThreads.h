#pragma once

#include <cstdlib>

namespace tilvane::testing {

/// Sets TILVANE_MAP_THREADS, the number of threads the page passes run on, for the scope of a
/// run, and clears it after.
class MapThreads {
  public:
    explicit MapThreads(const char* n) { setenv("TILVANE_MAP_THREADS", n, 1); }
    ~MapThreads() { unsetenv("TILVANE_MAP_THREADS"); }
    MapThreads(const MapThreads&) = delete;
    MapThreads& operator=(const MapThreads&) = delete;
};

} // namespace tilvane::testing
