// The GeoTIFF writer of the quillmap-geotiff module (see GeoTiffCodec.h).
#include "gis/GeoTiffCodec.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include <geotiff.h>
#include <geovalues.h>
#include <xtiffio.h>

namespace {
// libtiff writes through these callbacks into memory, so the finished file is replaced in one
// atomic step like every other file we write, and a failure leaves nothing behind.
struct MemoryFile {
    // A seek may leave `at` past the end of `bytes`. A read there gives nothing, and a write first
    // fills the gap with zeros.
    std::string bytes;
    std::size_t at = 0;
};

// Gives what is left when less than `size` remains. The inner min keeps the unsigned subtraction
// from wrapping: with 100 bytes, 20 asked at 90 give 10, and 20 asked at 120 give 0.
tmsize_t ReadMemory(thandle_t handle, void* buffer, tmsize_t size) {
    auto& file = *static_cast<MemoryFile*>(handle);
    const std::size_t count = std::min(static_cast<std::size_t>(size),
                                       file.bytes.size() - std::min(file.at, file.bytes.size()));
    std::memcpy(buffer, file.bytes.data() + file.at, count);
    file.at += count;
    return static_cast<tmsize_t>(count);
}

// Overwrites in place where bytes exist already, as when libtiff goes back to fill in an offset,
// and grows the buffer only when the write ends past it.
tmsize_t WriteMemory(thandle_t handle, void* buffer, tmsize_t size) {
    auto& file = *static_cast<MemoryFile*>(handle);
    const auto count = static_cast<std::size_t>(size);
    if (file.bytes.size() < file.at + count) {
        file.bytes.resize(file.at + count);
    }
    std::memcpy(file.bytes.data() + file.at, buffer, count);
    file.at += count;
    return size;
}

// `toff_t` is unsigned, so a negative offset arrives wrapped around; the unsigned addition wraps
// it back to the right position.
toff_t SeekMemory(thandle_t handle, toff_t offset, int whence) {
    auto& file = *static_cast<MemoryFile*>(handle);
    const auto base = whence == SEEK_CUR ? file.at : whence == SEEK_END ? file.bytes.size() : 0;
    file.at = static_cast<std::size_t>(static_cast<toff_t>(base) + offset);
    return static_cast<toff_t>(file.at);
}

// Nothing to release: the MemoryFile belongs to EncodeGeoTiff, which still needs its bytes after
// the close.
int CloseMemory(thandle_t) {
    return 0;
}

toff_t SizeOfMemory(thandle_t handle) {
    return static_cast<toff_t>(static_cast<MemoryFile*>(handle)->bytes.size());
}

// Zero tells libtiff that the file cannot be mapped, so it uses the read callback instead.
int MapNothing(thandle_t, void**, toff_t*) {
    return 0;
}

void UnmapNothing(thandle_t, void*, toff_t) {}

// `what` is a fragment without a final period; the prefix and the period are added here.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("Cannot make the GeoTIFF: " + what + ".");
}

void SetImageTags(TIFF* tiff, const RasterImage& image) {
    const std::uint16_t samples = image.Indexed ? 1 : 3;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.Width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.Height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // Comes after the width, bits, samples and planar tags, because libtiff works out the default
    // strip from the size of a row.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    if (image.Indexed) {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        // A TIFF palette has 2^bits entries of 16 bits; the map's entries first, black after.
        std::vector<std::uint16_t> red(256, 0), green(256, 0), blue(256, 0);
        // A palette of fewer than 256 colours leaves the rest black; entries past 256 are dropped,
        // since an 8-bit sample cannot name them.
        for (std::size_t i = 0; i < std::min<std::size_t>(image.Palette.size(), 256); ++i) {
            // Times 257 spreads 8 bits over the full 16: 0 stays 0, 128 becomes 32896 and 255
            // becomes 65535. Times 256 would stop short of full white.
            red[i] = static_cast<std::uint16_t>(image.Palette[i][0] * 257);
            green[i] = static_cast<std::uint16_t>(image.Palette[i][1] * 257);
            blue[i] = static_cast<std::uint16_t>(image.Palette[i][2] * 257);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    } else {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        // The predictor is a tag of the Deflate codec, so libtiff knows it only once the
        // compression is set above.
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    }
}

void SetGeoTags(TIFF* tiff, const MapCrs& crs, const PixelToCrs& transform) {
    const GeoTransform g = GeoTransformOf(transform);
    // The tags hold doubles, so the transform is narrowed here, at the last step.
    auto d = [&](int i) { return static_cast<double>(g.G[i]); };
    if (transform.AxisAligned()) {
        // Raster (0, 0), the corner, at the map coordinates of program (-0.5, -0.5).
        double tiepoint[6] = {0, 0, 0, d(0), d(3), 0};
        // The pixel scale is stated as a positive height for rows that go south, hence the sign
        // change: a Y step of -2 per row is written as 2.
        double scale[3] = {d(1), -d(5), 0};
        TIFFSetField(tiff, TIFFTAG_GEOTIEPOINTS, 6, tiepoint);
        TIFFSetField(tiff, TIFFTAG_GEOPIXELSCALE, 3, scale);
    } else {
        // A 4 x 4 matrix, row by row: X = d(1) P + d(2) L + d(0) and Y = d(4) P + d(5) L + d(3)
        // for raster (P, L). The third row, for heights, stays zero.
        double matrix[16] = {d(1), d(2), 0, d(0), d(4), d(5), 0, d(3), 0, 0, 0, 0, 0, 0, 0, 1};
        TIFFSetField(tiff, TIFFTAG_GEOTRANSMATRIX, 16, matrix);
    }
    // Freed on every way out, including the exceptions that Fail throws.
    const std::unique_ptr<GTIF, decltype(&GTIFFree)> keys(GTIFNew(tiff), GTIFFree);
    if (!keys) {
        Fail("the GeoTIFF keys cannot be made");
    }
    const bool geographic = crs.Projection == MapProjection::Equirectangular;
    // The model type decides which key holds the EPSG code, so this choice and the branch below
    // must agree; the tag reader picks its key by the same rule.
    GTIFKeySet(keys.get(), GTModelTypeGeoKey, TYPE_SHORT, 1,
               geographic ? ModelTypeGeographic : ModelTypeProjected);
    GTIFKeySet(keys.get(), GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea);
    GTIFKeySet(keys.get(), GTCitationGeoKey, TYPE_ASCII, 0, crs.Name.c_str());
    if (geographic) {
        GTIFKeySet(keys.get(), GeographicTypeGeoKey, TYPE_SHORT, 1, crs.Epsg);
        GTIFKeySet(keys.get(), GeogAngularUnitsGeoKey, TYPE_SHORT, 1, Angular_Degree);
    } else {
        GTIFKeySet(keys.get(), ProjectedCSTypeGeoKey, TYPE_SHORT, 1, crs.Epsg);
        GTIFKeySet(keys.get(), ProjLinearUnitsGeoKey, TYPE_SHORT, 1, Linear_Meter);
    }
    // GTIFKeySet only collects the keys in memory; this call turns them into tags of the TIFF, so
    // it must come after the last key and before the directory is written.
    if (!GTIFWriteKeys(keys.get())) {
        Fail("the GeoTIFF keys cannot be written");
    }
}
}  // namespace

std::string EncodeGeoTiff(const RasterImage& image, const MapCrs& crs,
                          const PixelToCrs& transform) {
    // The exact size matters because the row loop copies without further checks. At three bytes a
    // pixel, 100 x 50 pixels need 15000 bytes. The cast makes the product 64 bits wide, so large
    // maps do not overflow 32.
    if (image.Width == 0 || image.Height == 0 ||
        image.Samples.size() !=
            static_cast<std::size_t>(image.Width) * image.Height * image.BytesPerPixel()) {
        Fail("the map has no pixels");
    }
    // Registers the GeoTIFF tags with libtiff; once is enough, more is harmless.
    static const bool registered = [] {
        XTIFFInitialize();
        return true;
    }();
    (void)registered;
    // Declared before `owner` so that it is destroyed after it: when Fail throws, closing the TIFF
    // may still write through the callbacks into this buffer.
    MemoryFile file;
    // The name serves only libtiff's messages; no file of that name is opened, as all access goes
    // through the callbacks.
    TIFF* tiff = XTIFFClientOpen("map.tif", "w", &file, ReadMemory, WriteMemory, SeekMemory,
                                 CloseMemory, SizeOfMemory, MapNothing, UnmapNothing);
    if (tiff == nullptr) {
        Fail("libtiff cannot open it");
    }
    std::unique_ptr<TIFF, decltype(&XTIFFClose)> owner(tiff, XTIFFClose);
    // All tags are set before the first row, since libtiff fixes the layout of the image once
    // writing starts.
    SetImageTags(tiff, image);
    SetGeoTags(tiff, crs, transform);
    const std::size_t rowBytes = static_cast<std::size_t>(image.Width) * image.BytesPerPixel();
    std::vector<std::uint8_t> row(rowBytes);  // libtiff may change the row it encodes
    for (std::uint32_t y = 0; y < image.Height; ++y) {
        std::memcpy(row.data(), image.Samples.data() + y * rowBytes, rowBytes);
        if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0) {
            Fail("libtiff cannot write row " + std::to_string(y));
        }
    }
    // Writes out what is still pending while an error can be reported; XTIFFClose returns nothing,
    // so a failure there would go unseen.
    if (!TIFFFlush(tiff)) {
        Fail("libtiff cannot finish it");
    }
    owner.reset();  // closes it before its bytes leave
    // `file.bytes` is a member, not a local variable, so without the move the return would copy
    // the whole file.
    return std::move(file.bytes);
}
