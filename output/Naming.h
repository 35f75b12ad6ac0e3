#pragma once

// The naming of output files in one include: base names, per-split names and the reading
// order.
#include "output/BaseFileName.h"
#include "output/ReadingOrder.h"
#include "output/SplitNames.h"
