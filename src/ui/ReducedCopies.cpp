#include "ui/ReducedCopies.h"

#include <QList>
#include <algorithm>
#include <vector>

namespace {

// The rounded mean of four RGB32 pixels, all three channels at once: red and blue share one
// 32-bit word in two 16-bit lanes, green has its own, and four 8-bit values never overflow.
inline QRgb MeanOfFour(QRgb a, QRgb b, QRgb c, QRgb d) {
    const quint32 redBlue =
        (a & 0xff00ffu) + (b & 0xff00ffu) + (c & 0xff00ffu) + (d & 0xff00ffu) + 0x020002u;
    const quint32 green = (a & 0xff00u) + (b & 0xff00u) + (c & 0xff00u) + (d & 0xff00u) + 0x200u;
    return 0xff000000u | ((redBlue >> 2) & 0xff00ffu) | ((green >> 2) & 0xff00u);
}

inline uchar MeanOfFour(uchar a, uchar b, uchar c, uchar d) {
    return static_cast<uchar>((a + b + c + d + 2) >> 2);
}

// The half-size image of `source`, whose pixels are `Pixel`s (QRgb or a grey byte): at an odd
// right or bottom edge the missing pixels repeat the last column or row, so the mean is that of
// the pixels that exist.
template <typename Pixel>
QImage Halved(const QImage& source) {
    constexpr QImage::Format Format =
        sizeof(Pixel) == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    QImage half((source.width() + 1) / 2, (source.height() + 1) / 2, Format);
    const int lastX = source.width() - 1;
    const int lastY = source.height() - 1;
    // Every pair but an odd width's last has both pixels; that one repeats its first.
    const int pairs = (lastX + 1) / 2;
    for (int y = 0; y < half.height(); ++y) {
        const auto* upper = reinterpret_cast<const Pixel*>(source.constScanLine(2 * y));
        const auto* lower =
            reinterpret_cast<const Pixel*>(source.constScanLine(std::min(2 * y + 1, lastY)));
        auto* out = reinterpret_cast<Pixel*>(half.scanLine(y));
        for (int x = 0; x < pairs; ++x) {
            const int x0 = 2 * x;
            out[x] = MeanOfFour(upper[x0], upper[x0 + 1], lower[x0], lower[x0 + 1]);
        }
        for (int x = pairs; x < half.width(); ++x) {
            out[x] = MeanOfFour(upper[lastX], upper[lastX], lower[lastX], lower[lastX]);
        }
    }
    return half;
}

// A map of palette indices (Indexed8, or 1 bit a pixel) at a quarter of its size in RGB32: each
// pixel the rounded mean of the colours of its 4 x 4 block (of the pixels that exist at a right
// or bottom edge). `indexAt(line, x)` is the palette index of pixel x of a row.
template <typename IndexAt>
QImage Quartered(const QImage& full, IndexAt indexAt) {
    const QList<QRgb> table = full.colorTable();  // whole: the loader made it so
    QImage quarter((full.width() + 3) / 4, (full.height() + 3) / 4, QImage::Format_RGB32);
    std::vector<quint32> red(static_cast<std::size_t>(quarter.width()));
    std::vector<quint32> green(red.size());
    std::vector<quint32> blue(red.size());
    for (int y = 0; y < quarter.height(); ++y) {
        std::fill(red.begin(), red.end(), 0u);
        std::fill(green.begin(), green.end(), 0u);
        std::fill(blue.begin(), blue.end(), 0u);
        const int rows = std::min(4, full.height() - 4 * y);
        for (int row = 4 * y; row < 4 * y + rows; ++row) {
            const uchar* line = full.constScanLine(row);
            for (int x = 0; x < full.width(); ++x) {
                const QRgb colour = table[indexAt(line, x)];
                const auto at = static_cast<std::size_t>(x >> 2);
                red[at] += static_cast<quint32>(qRed(colour));
                green[at] += static_cast<quint32>(qGreen(colour));
                blue[at] += static_cast<quint32>(qBlue(colour));
            }
        }
        auto* out = reinterpret_cast<QRgb*>(quarter.scanLine(y));
        for (int x = 0; x < quarter.width(); ++x) {
            const auto count = static_cast<quint32>(rows * std::min(4, full.width() - 4 * x));
            const auto at = static_cast<std::size_t>(x);
            out[x] = qRgb(static_cast<int>((red[at] + count / 2) / count),
                          static_cast<int>((green[at] + count / 2) / count),
                          static_cast<int>((blue[at] + count / 2) / count));
        }
    }
    return quarter;
}

}  // namespace

void ReducedCopies::Build(const QImage& full) {
    levels_ = {};
    if (full.isNull()) {
        return;
    }
    switch (full.format()) {
        case QImage::Format_Grayscale8:
            levels_[0] = Halved<uchar>(full);
            levels_[1] = Halved<uchar>(levels_[0]);
            levels_[2] = Halved<uchar>(levels_[1]);
            return;
        // A mean of palette colours needs no palette of its own, but a half-size copy in
        // 32 bits would take as much as an indexed map itself.
        case QImage::Format_Indexed8:
            levels_[1] = Quartered(full, [](const uchar* line, int x) { return line[x]; });
            levels_[2] = Halved<QRgb>(levels_[1]);
            return;
        case QImage::Format_Mono:
            levels_[1] = Quartered(
                full, [](const uchar* line, int x) { return (line[x >> 3] >> (7 - (x & 7))) & 1; });
            levels_[2] = Halved<QRgb>(levels_[1]);
            return;
        case QImage::Format_MonoLSB:
            levels_[1] = Quartered(
                full, [](const uchar* line, int x) { return (line[x >> 3] >> (x & 7)) & 1; });
            levels_[2] = Halved<QRgb>(levels_[1]);
            return;
        default:
            levels_[0] = Halved<QRgb>(full);
            levels_[1] = Halved<QRgb>(levels_[0]);
            levels_[2] = Halved<QRgb>(levels_[1]);
    }
}
