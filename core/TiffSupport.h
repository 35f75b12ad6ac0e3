#pragma once

// What the TIFF reader and writer share: owners of libtiff handles and the handlers that
// keep libtiff's first error message for the failure reason instead of printing it.
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace tilvane::core::tiffsupport {

/// The first error libtiff reported on a handle, empty when none.
struct FirstError {
    char text[256] = {};
    bool empty() const { return text[0] == 0; }
};

/// Error handler: `user` is the handle's FirstError.
inline int KeepFirstError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* first = static_cast<FirstError*>(user);
    if (first->empty()) {
        char message[200];
        std::vsnprintf(message, sizeof message, fmt, ap);
        std::snprintf(first->text, sizeof first->text, "%s: %s", module ? module : "TIFF", message);
    }
    return 1;
}

/// Warnings are not failures and are not shown.
inline int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};
struct HandleDeleter {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using OptionsPtr = std::unique_ptr<TIFFOpenOptions, OptionsDeleter>;
using HandlePtr = std::unique_ptr<TIFF, HandleDeleter>;

} // namespace tilvane::core::tiffsupport
