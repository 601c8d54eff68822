#pragma once
// Whether an outline the user drew crosses itself, which leaves no one region to move.

#include <vector>

#include "model/Calibration.h"

// True when two edges of the closed polygon `corners` (bitmap pixels, the last joined to the
// first) that are not neighbours touch or cross, or when two neighbouring edges fold back onto
// each other. Repeated consecutive corners count as one. Fewer than three distinct corners never
// cross.
bool OutlineCrossesItself(const std::vector<BitmapPoint>& corners);
