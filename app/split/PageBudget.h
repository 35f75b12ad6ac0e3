#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tilvane::app {

/// Admits pages to memory: a page starts decoding only while the page memory in flight plus
/// its own fits the budget, so that parallel pages never need more than the budget plus what
/// one page alone needs (a page is always admitted when no other is in flight, however large).
///
/// Pages are admitted in the order given, whatever order their headers are read in: a page
/// that holds memory is then never waiting for an earlier page that waits for memory (the
/// name reservations of PageJob wait for earlier pages as well).
class PageBudget {
  public:
    explicit PageBudget(std::int64_t bytes) : budget_(bytes) {}

    /// Blocks until every page before `page` has been admitted or passed and `bytes` fit.
    void admit(int page, std::int64_t bytes);
    /// Page `page` will not be admitted (it failed before its size was known).
    void pass(int page);
    /// Gives back what an admitted page took.
    void release(std::int64_t bytes);

    /// The memory a page of this size may need while it is decoded, examined and written: the
    /// page itself, the decoder's working memory and the maps, in bytes. `decoderBytes` is
    /// what the decoder said it keeps besides the page (see AdmitPageFn), 0 when unknown.
    static std::int64_t PageBytes(int width, int height, std::int64_t decoderBytes = 0);
    /// Half of the machine's physical memory, the default budget.
    static std::int64_t DefaultBytes();

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    const std::int64_t budget_;
    std::int64_t inFlight_ = 0;
    int nextPage_ = 0;
};

} // namespace tilvane::app
