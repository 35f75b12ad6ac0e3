#pragma once
#include "core/DecodePage.h"
#include "pages/PageRef.h"
namespace tilvane::pages {
struct DecodedPageRef { core::DecodedPage page; int dpi = 0; };
DecodedPageRef DecodePageRef(const PageRef& ref, const core::AdmitPageFn& admit = {});
QString PageRefName(const PageRef& ref);
}
