// The GeoTIFF module loaded on first use: a module that is missing, is no library, is another
// library or belongs to another version gives a message that says so in the dynamic loader's
// words, writes nothing and breaks nothing; the next folder's module is taken after a broken
// one, and the module is found again once it is back.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gis/GeoTiff.h"
#include "gis/GeoTiffModule.h"
#include "gis/GeoTiffTags.h"
#include "support/TempFolder.h"

namespace {

RasterImage TwoPixels() {
    RasterImage image;
    image.Width = 2;
    image.Height = 1;
    image.Samples = {255, 0, 0, 0, 0, 255};
    return image;
}

PixelToCrs Metres() {
    PixelToCrs t;
    t.XPerColumn = 1000;
    t.YPerRow = -1000;
    return t;
}

// The message of what `call` throws; empty when it throws nothing.
template <typename Call>
std::string MessageOf(Call call) {
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

class GeoTiffModuleTest : public ::testing::Test {
  protected:
    void TearDown() override { LookForGeoTiffModuleIn(std::nullopt); }

    // The folder `name` in the test's folder, made, with "/" at the end.
    std::string Folder(const std::string& name) const {
        std::filesystem::create_directories(folder.Path() / name);
        return folder.File(name) + "/";
    }
    static std::string Module(const std::string& folder) { return folder + GeoTiffModuleName; }
    // What the dynamic loader says of opening `file`.
    static std::string LoaderError(const std::string& file) {
        if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            dlclose(handle);
            return "it loads";
        }
        return dlerror();
    }
    // The module that the build made, and through which the other tests of the gis layer run.
    static std::string BuiltModule() { return std::string(QUILLMAP_GEOTIFF_MODULE); }

    TempFolder folder;
};

TEST_F(GeoTiffModuleTest, MissingModuleIsNamedAndNothingIsWritten) {
    const std::string empty = Folder("empty");
    LookForGeoTiffModuleIn(std::vector<std::string>{empty});
    const std::string expected =
        "GeoTIFF files cannot be written or read: quillmap-geotiff.so "
        "is in none of " +
        empty + ".";
    EXPECT_EQ(MessageOf([] { (void)GeoTiffBytes(TwoPixels(), MapCrs{}, Metres()); }), expected);
    const std::string tif = folder.File("map.tif");
    EXPECT_EQ(MessageOf([&] { WriteGeoTiff(tif, TwoPixels(), MapCrs{}, Metres()); }), expected);
    EXPECT_FALSE(std::filesystem::exists(tif));
    // A TIFF's tags need the module; a file that is no TIFF is answered without it.
    folder.Write("head.tif", std::string("II*\0\x08\0\0\0", 8));
    EXPECT_EQ(MessageOf([&] { (void)ReadGeoTiffGeoreference(folder.File("head.tif")); }), expected);
    folder.Write("map.bmp", "BM not a TIFF");
    EXPECT_FALSE(ReadGeoTiffGeoreference(folder.File("map.bmp")));
    EXPECT_FALSE(ReadGeoTiffGeoreference(folder.File("nothing.tif")));
}

TEST_F(GeoTiffModuleTest, ModuleThatDoesNotLoadIsReportedInTheLoadersWords) {
    // Each a file by the module's name that the program must refuse.
    const std::string notElf = Folder("text");
    folder.Write("text/quillmap-geotiff.so", "not a library\n");
    const std::string otherLibrary = Folder("other");
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&TIFFOpen), &info), 0);
    std::filesystem::create_symlink(info.dli_fname, Module(otherLibrary));
    const std::string otherVersion = std::string(QUILLMAP_OTHER_VERSION_MODULE_FOLDER) + "/";

    struct Case {
        std::string folder;
        std::string reason;
    };
    const Case cases[] = {
        {notElf, LoaderError(Module(notElf))},
        {otherLibrary, Module(otherLibrary) + " is not Quillmap's GeoTIFF module"},
        {otherVersion,
         Module(otherVersion) + " belongs to Quillmap 0.0-other, not " + QUILLMAP_VERSION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ASSERT_NE(c.reason, "it loads");
        LookForGeoTiffModuleIn(std::vector<std::string>{c.folder});
        EXPECT_EQ(MessageOf([] { (void)GeoTiffBytes(TwoPixels(), MapCrs{}, Metres()); }),
                  "GeoTIFF files cannot be written or read: " + c.reason + ".");
        // The next folder's module is the one taken.
        const std::string built = std::filesystem::path(BuiltModule()).parent_path().native() + "/";
        LookForGeoTiffModuleIn(std::vector<std::string>{c.folder, built});
        EXPECT_EQ(MessageOf([] { (void)GeoTiffBytes(TwoPixels(), MapCrs{}, Metres()); }), "");
    }
}

TEST_F(GeoTiffModuleTest, FoundAgainOnceItIsBack) {
    const std::string later = Folder("later");
    LookForGeoTiffModuleIn(std::vector<std::string>{later});
    EXPECT_NE(MessageOf([] { (void)GeoTiffBytes(TwoPixels(), MapCrs{}, Metres()); }), "");
    std::filesystem::copy_file(BuiltModule(), Module(later));
    const std::string bytes = GeoTiffBytes(TwoPixels(), MapCrs{}, Metres());
    EXPECT_EQ(bytes.substr(0, 4), std::string("II*\0", 4));
    // And the program's own places find the build's module as well.
    LookForGeoTiffModuleIn(std::nullopt);
    EXPECT_EQ(GeoTiffBytes(TwoPixels(), MapCrs{}, Metres()), bytes);
}

}  // namespace
