#include "ui/ReducedCopies.h"

#include <QList>
#include <algorithm>
#include <bit>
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

// An indexed map at a quarter of its size in RGB32: each pixel the rounded mean of the colours
// of its 4 x 4 block (of the pixels that exist at a right or bottom edge).
QImage QuarteredIndexed(const QImage& full) {
    const QList<QRgb> table = full.colorTable();  // 256 entries: the loader made it whole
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
                const QRgb colour = table[line[x]];
                const auto at = static_cast<std::size_t>(x >> 2);
                red[at] += qRed(colour);
                green[at] += qGreen(colour);
                blue[at] += qBlue(colour);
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

// A 1-bit map at an eighth of its size: each pixel's index is the share of set bits in its 8 x 8
// block (of the pixels that exist at an edge) in 64ths, and its colour the mean of the block,
// the map's two colours mixed in that share. One byte of a row holds the eight pixels of a
// block's row, in either bit order.
QImage EighthOfBits(const QImage& full) {
    constexpr int Shares = 64;
    QImage eighth((full.width() + 7) / 8, (full.height() + 7) / 8, QImage::Format_Indexed8);
    const QRgb zero = full.color(0);
    const QRgb one = full.color(1);
    QList<QRgb> table;
    for (int k = 0; k <= Shares; ++k) {
        const auto mix = [k](int a, int b) {
            return (a * (Shares - k) + b * k + Shares / 2) / Shares;
        };
        table.push_back(qRgb(mix(qRed(zero), qRed(one)), mix(qGreen(zero), qGreen(one)),
                             mix(qBlue(zero), qBlue(one))));
    }
    eighth.setColorTable(table);
    const bool msbFirst = full.format() == QImage::Format_Mono;
    std::vector<int> ones(static_cast<std::size_t>(eighth.width()));
    for (int y = 0; y < eighth.height(); ++y) {
        std::fill(ones.begin(), ones.end(), 0);
        const int rows = std::min(8, full.height() - 8 * y);
        for (int row = 8 * y; row < 8 * y + rows; ++row) {
            const uchar* line = full.constScanLine(row);
            for (int x = 0; x < eighth.width(); ++x) {
                // The bits past a row's last pixel are padding, whatever they hold.
                const int valid = std::min(8, full.width() - 8 * x);
                const unsigned mask =
                    msbFirst ? (0xffu << (8 - valid)) & 0xffu : (1u << valid) - 1u;
                ones[static_cast<std::size_t>(x)] += std::popcount(line[x] & mask);
            }
        }
        uchar* out = eighth.scanLine(y);
        for (int x = 0; x < eighth.width(); ++x) {
            const int count = rows * std::min(8, full.width() - 8 * x);
            out[x] = static_cast<uchar>((ones[static_cast<std::size_t>(x)] * Shares + count / 2) /
                                        count);
        }
    }
    return eighth;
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
        case QImage::Format_Indexed8:
            // A mean of palette colours needs no palette of its own, but a half-size copy in
            // 32 bits would take as much as the map itself.
            levels_[1] = QuarteredIndexed(full);
            levels_[2] = Halved<QRgb>(levels_[1]);
            return;
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            levels_[2] = EighthOfBits(full);
            return;
        default:
            levels_[0] = Halved<QRgb>(full);
            levels_[1] = Halved<QRgb>(levels_[0]);
            levels_[2] = Halved<QRgb>(levels_[1]);
    }
}
