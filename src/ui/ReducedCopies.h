#pragma once
// Reduced copies of the map for drawing below 100 %: one per zoom step below 1 (1/2, 1/4,
// 1/8), each pixel the rounded mean of the 2 x 2 pixels of the level above it (fewer at an odd
// edge). Built once per load, so that a paint below 100 % copies from the right level instead of
// smoothing the whole bitmap; a dot drawn into the bitmap is carried into them by updating the
// small region it touched.

#include <QImage>
#include <QRect>
#include <array>

class ReducedCopies {
  public:
    static constexpr int Levels = 3;

    // Builds every level from `full` (Format_RGB32); a null image clears them.
    void Build(const QImage& full);

    // Carries a change of `full` inside `changed` (bitmap pixels) into every level.
    void Update(const QImage& full, QRect changed);

    // Level 1 is 1/2, level 2 is 1/4, level 3 is 1/8 (1 <= level <= Levels).
    const QImage& Level(int level) const { return levels_[level - 1]; }

  private:
    std::array<QImage, Levels> levels_;
};
