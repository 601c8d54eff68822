#include "ui/ReducedCopies.h"

#include <algorithm>

namespace {

// The rounded mean of four RGB32 pixels, all three channels at once: red and blue share one
// 32-bit word in two 16-bit lanes, green has its own, and four 8-bit values never overflow.
inline QRgb MeanOfFour(QRgb a, QRgb b, QRgb c, QRgb d) {
    const quint32 redBlue =
        (a & 0xff00ffu) + (b & 0xff00ffu) + (c & 0xff00ffu) + (d & 0xff00ffu) + 0x020002u;
    const quint32 green = (a & 0xff00u) + (b & 0xff00u) + (c & 0xff00u) + (d & 0xff00u) + 0x200u;
    return 0xff000000u | ((redBlue >> 2) & 0xff00ffu) | ((green >> 2) & 0xff00u);
}

// Pixel (x, y) of the half-size image of `source`: at an odd right or bottom edge the missing
// pixels repeat the last column or row, so the mean is that of the pixels that exist.
void HalveRows(const QImage& source, QImage& half, int top, int bottom, int left, int right) {
    const int lastX = source.width() - 1;
    const int lastY = source.height() - 1;
    for (int y = top; y < bottom; ++y) {
        const auto* upper = reinterpret_cast<const QRgb*>(source.constScanLine(2 * y));
        const auto* lower =
            reinterpret_cast<const QRgb*>(source.constScanLine(std::min(2 * y + 1, lastY)));
        auto* out = reinterpret_cast<QRgb*>(half.scanLine(y));
        // Every pair but an odd width's last has both pixels; that one repeats its first.
        const int pairs = std::min(right, (lastX + 1) / 2);
        for (int x = left; x < pairs; ++x) {
            const int x0 = 2 * x;
            out[x] = MeanOfFour(upper[x0], upper[x0 + 1], lower[x0], lower[x0 + 1]);
        }
        for (int x = std::max(left, pairs); x < right; ++x) {
            out[x] = MeanOfFour(upper[lastX], upper[lastX], lower[lastX], lower[lastX]);
        }
    }
}

QImage Halved(const QImage& source) {
    QImage half((source.width() + 1) / 2, (source.height() + 1) / 2, QImage::Format_RGB32);
    HalveRows(source, half, 0, half.height(), 0, half.width());
    return half;
}

}  // namespace

void ReducedCopies::Build(const QImage& full) {
    const QImage* above = &full;
    for (QImage& level : levels_) {
        level = above->isNull() ? QImage() : Halved(*above);
        above = &level;
    }
}

void ReducedCopies::Update(const QImage& full, QRect changed) {
    const QImage* above = &full;
    for (QImage& level : levels_) {
        if (level.isNull()) {
            return;
        }
        // The pixels of this level whose 2 x 2 sources meet the changed region.
        changed = QRect(QPoint(changed.left() >> 1, changed.top() >> 1),
                        QPoint(changed.right() >> 1, changed.bottom() >> 1))
                      .intersected(level.rect());
        if (changed.isEmpty()) {
            return;
        }
        HalveRows(*above, level, changed.top(), changed.bottom() + 1, changed.left(),
                  changed.right() + 1);
        above = &level;
    }
}
