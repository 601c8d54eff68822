/*
 * Decodes a plain BMP straight into an RGB32 image: the 54 header bytes are read and checked, the
 * pixel rows are fetched in one block, and each is copied to its scan line. Every refusal, early
 * or late, leaves through one lambda that puts the device back where it stood and returns a null
 * image, so the caller can hand the same device to another decoder.
 */
#include "ui/PlainBmp.h"

#include <QImageReader>
#include <cstdint>

namespace {

constexpr qint64 HeadersBytes = 14 + 40;  // the file header and the plain info header

// Builds the value from the highest byte down, so the host's byte order plays no part: 36 00 00 00
// (hex) gives 54. The cast to unsigned char stops a byte above 127 from being sign-extended over
// the others.
std::uint32_t Little(const char* bytes, int width) {
    std::uint32_t value = 0;
    for (int i = width; i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

}  // namespace

QImage ReadPlainBmp(QIODevice& device) {
    const qint64 start = device.pos();
    const QByteArray head = device.read(HeadersBytes);
    const auto other = [&device, start] {
        device.seek(start);
        return QImage();
    };
    if (head.size() != HeadersBytes || !head.startsWith("BM")) {
        return other();
    }
    const char* info = head.constData() + 14;
    const std::uint32_t pixelOffset = Little(head.constData() + 10, 4);
    const auto width = static_cast<std::int32_t>(Little(info + 4, 4));
    const auto height = static_cast<std::int32_t>(Little(info + 8, 4));
    const std::uint32_t planes = Little(info + 12, 2);
    const std::uint32_t bits = Little(info + 14, 2);
    const std::uint32_t compression = Little(info + 16, 4);
    // INT32_MIN is refused here because a negative height is negated below, and that value has no
    // positive counterpart.
    if (Little(info, 4) != 40 || planes != 1 || (bits != 24 && bits != 32) || compression != 0 ||
        width <= 0 || height == 0 || height == INT32_MIN || pixelOffset < HeadersBytes) {
        return other();
    }
    const bool topDown = height < 0;
    const int rows = topDown ? -height : height;
    const int bytesPerPixel = static_cast<int>(bits / 8);
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, so 12 bytes.
    const qint64 rowBytes = (static_cast<qint64>(width) * bits + 31) / 32 * 4;
    // Qt's decoder refuses a picture above its allocation limit; so does this reader, and Qt's
    // decoder then says so.
    const qint64 imageBytes = static_cast<qint64>(width) * rows * 4;
    if (imageBytes > static_cast<qint64>(QImageReader::allocationLimit()) * 1024 * 1024 ||
        !device.seek(start + pixelOffset)) {
        return other();
    }
    const QByteArray pixels = device.read(rowBytes * rows);
    QImage image(width, rows, QImage::Format_RGB32);
    if (pixels.size() != rowBytes * rows || image.isNull()) {
        return other();
    }
    for (int row = 0; row < rows; ++row) {
        const auto* from =
            reinterpret_cast<const unsigned char*>(pixels.constData() + row * rowBytes);
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(topDown ? row : rows - 1 - row));
        for (int x = 0; x < width; ++x, from += bytesPerPixel) {
            // The file stores blue, green, red; a fourth byte is skipped, and qRgb makes the pixel
            // opaque.
            to[x] = qRgb(from[2], from[1], from[0]);
        }
    }
    // As Qt's decoder keeps them: a map's resolution goes with it into a saved copy.
    const auto perMetre = [](const char* bytes) { return static_cast<int>(Little(bytes, 4)); };
    if (perMetre(info + 24) > 0) {
        image.setDotsPerMeterX(perMetre(info + 24));
    }
    if (perMetre(info + 28) > 0) {
        image.setDotsPerMeterY(perMetre(info + 28));
    }
    return image;
}
