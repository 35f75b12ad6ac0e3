#pragma once

#include "detect/Bitmap24.h"

namespace tilvane::pagegen {

/// Encodes `page` as a baseline JPEG at `quality` and decodes it back in place, so that a
/// generated page carries the blocking and ringing of a camera or a scanner that saves JPEG.
void JpegRoundTrip(detect::Bitmap24& page, int quality);

} // namespace tilvane::pagegen
