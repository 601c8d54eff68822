#pragma once
// The pixel size an image file's header gives, read without decoding the image: for programs
// without an image library, such as quillmap-tool.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Width and height from the start of a BMP (any info header) or PNG file; nullopt for another
// format, a header too short to hold them, or a size of 0.
std::optional<std::pair<int, int>> ImageSizeFromHeader(std::string_view head);

// The same for the file at `path`; nullopt also when it cannot be read.
std::optional<std::pair<int, int>> ImageFileSize(const std::string& path);
