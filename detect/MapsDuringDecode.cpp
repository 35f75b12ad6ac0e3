/*
 * Runs the map sweep on one thread of its own while a page decodes, fed by the decoder's row
 * reports through the `ready_` gate. `begin` sizes private maps and starts the thread, `rowsDone`
 * and `end` pass on how far the decode has got, and a failed decode or the destructor cancels the
 * sweep and joins the thread. `take` checks that it is given the same fully decoded page, helps
 * finish on the calling thread and moves the results into the caller's maps.
 */
#include "detect/MapsDuringDecode.h"

#include "detect/BuildMaps.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

namespace tilvane::detect {

MapsDuringDecode::MapsDuringDecode(int threads) : threads_(threads) {}

MapsDuringDecode::~MapsDuringDecode() {
    stop();
}

// Cancel first so that no new band starts, then fail the gate so that a band waiting for rows
// returns; joining without failing the gate could wait forever on rows that never come.
void MapsDuringDecode::stop() {
    if (sweep_)
        sweep_->cancel();
    ready_.fail();
    if (thread_.joinable())
        thread_.join();
}

void MapsDuringDecode::begin(const Bitmap24& page) {
    if (threads_ < 2 || sweep_ || page.isEmpty())
        return;
    try {
        if (SizeMaps(page.width(), page.height(), maps_))
            return; // BuildMaps gives the page's failure itself
        // For example, 100 grid rows give 100 / 48 = 2 bands, and 30 grid rows give max(1, 0) = 1.
        const int bands = std::max(1, maps_.rheight / kBandRows);
        sweep_ = std::make_unique<MapSweep>(page, maps_, bands);
        // Starting the thread can throw std::system_error, which the handler below catches by
        // dropping the sweep so that nothing is begun.
        thread_ = std::thread([this] { sweep_->work(&ready_); });
    } catch (const std::bad_alloc&) {
        sweep_.reset();
        return;
    } catch (const std::system_error&) {
        sweep_.reset();
        return;
    }
    // Recorded only once the thread runs; `take` compares against these to be sure it is given the
    // page that was swept.
    pixels_ = page.bits();
    width_ = page.width();
    height_ = page.height();
}

void MapsDuringDecode::rowsDone(int rows) {
    if (sweep_)
        ready_.publish(rows);
}

void MapsDuringDecode::end(bool ok) {
    if (!sweep_)
        return;
    if (ok) {
        decoded_ = true;
        // Publishing the full height releases every band still waiting for rows.
        ready_.publish(height_);
        return;
    }
    failed_ = true;
    stop();
}

bool MapsDuringDecode::take(const Bitmap24& page, VisualMaps& v,
                            std::vector<std::uint32_t>& joint) {
    if (!sweep_ || failed_ || !decoded_ || page.bits() != pixels_ || page.width() != width_ ||
        page.height() != height_ || v.rwidth != maps_.rwidth || v.rheight != maps_.rheight)
        return false;
    sweep_->work(&ready_); // every row is in: the bands left go twice as fast
    thread_.join();
    // Moving the sweep out leaves `sweep_` null, so a second `take` returns false and the later
    // `stop` has nothing to cancel.
    std::unique_ptr<MapSweep> sweep = std::move(sweep_);
    if (!sweep->finish(joint))
        return false;
    std::swap(v.map_brightness, maps_.map_brightness);
    std::swap(v.map_color, maps_.map_color);
    std::swap(v.map_saturation, maps_.map_saturation);
    std::swap(v.map_entropy, maps_.map_entropy);
    std::swap(v.map_entropy_ext, maps_.map_entropy_ext);
    std::swap(v.map_entropy_denoise, maps_.map_entropy_denoise);
    for (std::size_t i = 0; i < 256; ++i) {
        v.background_hue[i] += maps_.background_hue[i];
        v.background_bri2[i] += maps_.background_bri2[i];
        v.background_sat[i] += maps_.background_sat[i];
        v.background_bri3[i] += maps_.background_bri3[i];
    }
    return true;
}

} // namespace tilvane::detect
