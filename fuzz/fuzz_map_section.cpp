// Loading a map's section from any settings file: the start-up of the window's core reads
// USA.bmp's section (the list, both scale points, the replay of their clicks) from the file the
// input gives, under either decimal separator. Nothing crashes, and loading writes nothing:
// the file keeps every byte.
//
// Input: 1 byte (bit 0 picks "," as the decimal separator), then the file.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/Messages.h"
#include "support/FakeScreen.h"
#include "window/MainWindowCore.h"

namespace {

std::string MakeFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillmap-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::abort();
    }
    return pattern + "/";
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MessageHandler quiet = SetMessageHandler([](const std::string&) {});
    static const std::string folder = MakeFolder();
    if (size == 0) {
        return 0;
    }
    const char separator = (data[0] & 1) != 0 ? ',' : '.';
    const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string iniPath = folder + "Mercator.ini";
    WriteAll(iniPath, file);

    FakeScreen screen;
    MainWindowCore core(screen, folder);
    core.DecimalSeparator = [separator] { return separator; };
    core.FormActivate();
    if (ReadAll(iniPath) != file) {
        std::abort();  // loading a map wrote to the settings file
    }
    return 0;
}
