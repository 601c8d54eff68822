#pragma once
// A reader for the BMP files maps most often are: uncompressed 24 or 32 bits a pixel with the
// plain 40-byte info header, rows bottom-up or top-down. Qt's own BMP decoder takes every pixel
// through its general bit-field arithmetic, several times the work of copying the bytes, and the
// bundled maps are read at every start.

#include <QIODevice>
#include <QImage>

// The picture in `device` (open, positioned at the start of the file) as RGB32, as Qt's decoder
// makes it; a null image when the file is no such BMP or holds fewer pixel bytes than its rows
// need, and then `device` is back at the start for Qt's decoder to read it instead.
QImage ReadPlainBmp(QIODevice& device);
