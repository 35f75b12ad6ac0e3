#pragma once

#include "detect/Bitmap24.h"

#include <vector>

namespace tilvane::pagegen {

/// `page` as a baseline JPEG at `quality` (libjpeg-turbo, 4:2:0), in memory.
std::vector<unsigned char> EncodePageJpeg(const detect::Bitmap24& page, int quality);

/// Decodes into `page`, which is (re)allocated only when its size differs from the file's.
void DecodePageJpeg(const std::vector<unsigned char>& jpeg, detect::Bitmap24& page);

/// Encodes `page` as a baseline JPEG at `quality` and decodes it back in place, so that a
/// generated page carries the blocking and ringing of a camera or a scanner that saves JPEG.
void JpegRoundTrip(detect::Bitmap24& page, int quality);

} // namespace tilvane::pagegen
