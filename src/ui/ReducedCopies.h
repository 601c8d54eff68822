#pragma once
// Reduced copies of the map for drawing below 100 %: one per zoom step below 1 (1/2, 1/4,
// 1/8), each pixel the rounded mean of the block of the map it stands for. Built once per load,
// so that a paint below 100 % copies from the right level instead of smoothing the whole bitmap.
//
// Each depth of map gets the levels that fit beside it:
//   RGB32       1/2, 1/4 and 1/8 in RGB32, each the mean of the 2 x 2 pixels of the level
//               above (fewer at an odd edge, the last column or row repeated): a third of the
//               map's size;
//   Greyscale8  the same in Greyscale8;
//   Indexed8,   1/4 in RGB32, the mean of each 4 x 4 block's colours, and 1/8 from it: 5/16
//   Mono(LSB)   of a byte a pixel. A half-size copy in 32 bits would take as much as an
//               indexed map itself.
// A level that is missing is drawn from the next larger one (MapCanvas).

#include <QImage>
#include <array>

class ReducedCopies {
  public:
    static constexpr int Levels = 3;

    // Builds the levels of `full` (RGB32, Greyscale8, Indexed8 with 256 colours, or Mono or
    // MonoLSB with 2); a null image clears them.
    void Build(const QImage& full);

    // Level 1 is 1/2, level 2 is 1/4, level 3 is 1/8 (1 <= level <= Levels); a null image where
    // the map's depth has no copy at that level.
    const QImage& Level(int level) const { return levels_[level - 1]; }

  private:
    std::array<QImage, Levels> levels_;
};
