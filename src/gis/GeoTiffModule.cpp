/*
 * Finds the GeoTIFF module, checks it, keeps it, and sends the program's GeoTIFF writing through
 * it. LoadGeoTiffCodec returns the kept codec or has Load go through the candidate places, where
 * Open accepts or refuses each file. The mutex covers both the kept pointer and the test folders,
 * so Load must run with it held. A failure is thrown and not remembered, so a later call searches
 * again.
 */
#include "gis/GeoTiffModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "gis/GeoTiff.h"
#include "platform/AtomicFile.h"
#include "platform/ExecutableFolder.h"

namespace {

std::mutex guard;
const GeoTiffCodec* loaded = nullptr;                 // under guard
std::optional<std::vector<std::string>> testFolders;  // under guard

// Works on the text alone, without following links: "/opt/q/bin/../lib/" becomes "/opt/q/lib/".
// The final slash survives, which Load needs because it appends the file name directly.
std::string Normal(const std::string& folder) {
    return std::filesystem::path(folder).lexically_normal().native();
}

// The module at `file` (a path, or a bare name for the loader's search path), or nothing with
// `error` saying why.
const GeoTiffCodec* Open(const std::string& file, std::string& error) {
    // Every symbol bound now, so that a module that does not fit fails here, not mid-export.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = dlerror();
        return nullptr;
    }
    using Entry = const GeoTiffCodec* (*)();
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, QUILLMAP_GEOTIFF_CODEC_SYMBOL));
    const GeoTiffCodec* codec = entry == nullptr ? nullptr : entry();
    if (codec == nullptr) {
        error = file + " is not Quillmap's GeoTIFF module";
    } else if (std::string(codec->Version) != QUILLMAP_VERSION) {
        // The message is built before dlclose, because the version string lies in the module's own
        // memory.
        error = file + " belongs to Quillmap " + codec->Version + ", not " + QUILLMAP_VERSION;
        codec = nullptr;
    }
    // Only a refused module is closed. An accepted one stays open with its handle dropped, so the
    // codec pointer into it holds for the rest of the process.
    if (codec == nullptr) {
        dlclose(handle);
    }
    return codec;
}

const GeoTiffCodec& Load() {
    const bool ownPlaces = !testFolders;
    std::vector<std::string> folders;
    if (ownPlaces) {
        const std::string self = ExecutableFolder();
        folders = {self, Normal(self + QUILLMAP_MODULE_FOLDER "/")};
    } else {
        folders = *testFolders;
    }
    // A module that is there but does not load says more than one that is missing.
    std::string failure;
    std::string searched;
    for (const std::string& folder : folders) {
        const std::string file = folder + GeoTiffModuleName;
        std::error_code ignored;
        if (!std::filesystem::exists(file, ignored)) {
            searched += (searched.empty() ? "" : ", ") + folder;
            continue;
        }
        std::string error;
        if (const GeoTiffCodec* codec = Open(file, error)) {
            return *codec;
        }
        // Keeps the first failure and goes on, so a broken copy in one folder does not hide a good
        // one in the next.
        failure = failure.empty() ? error : failure;
    }
    std::string missing = std::string(GeoTiffModuleName) + " is in none of " + searched;
    if (ownPlaces) {
        std::string error;
        // A name without a slash makes dlopen use its own search path. Test folders skip this
        // step, so a test can make the module unfindable.
        if (const GeoTiffCodec* codec = Open(GeoTiffModuleName, error)) {
            return *codec;
        }
        missing += " and the library path (" + error + ")";
    }
    if (failure.empty()) {
        failure = missing;
    }
    throw std::runtime_error("GeoTIFF files cannot be written or read: " + failure + ".");
}

}  // namespace

const GeoTiffCodec& LoadGeoTiffCodec() {
    // Held through the search, so two first callers do not both load; it is released before the
    // codec's functions run.
    const std::lock_guard<std::mutex> lock(guard);
    if (loaded == nullptr) {
        loaded = &Load();
    }
    return *loaded;
}

void LookForGeoTiffModuleIn(std::optional<std::vector<std::string>> folders) {
    const std::lock_guard<std::mutex> lock(guard);
    testFolders = std::move(folders);
    // References handed out earlier stay valid, since the module remains open.
    loaded = nullptr;
}

// ---------------------------------------------------------------- GeoTiff.h, through the module

std::string GeoTiffBytes(const RasterImage& image, const MapCrs& crs, const PixelToCrs& transform) {
    return LoadGeoTiffCodec().Encode(image, crs, transform);
}

void WriteGeoTiff(const std::string& path, const RasterImage& image, const MapCrs& crs,
                  const PixelToCrs& transform) {
    // The bytes are complete before the write begins, so a failed encoding leaves an existing file
    // untouched.
    WriteFileAtomically(path, GeoTiffBytes(image, crs, transform));
}
