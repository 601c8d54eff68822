#pragma once
// The objects of a GeoJSON (RFC 7946) file or GeoJSON text sequence (RFC 8142), one at a time, so
// that a large FeatureCollection is never held whole.
//
// A file is one of: a FeatureCollection, whose features are handed on as each one ends; a single
// Feature or a bare geometry, handed on whole; or a sequence of such objects, each on a line of
// its own (newline-delimited, as GIS tools write by default) or each after a record separator
// (0x1E, as RFC 8142 writes it). Objects are numbered from 1 in file order.

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/InputFile.h"

// Called for each object with its number; false (with `why`) stops the reading.
using GeoJsonObjectReader =
    std::function<bool(const nlohmann::json& object, std::size_t number, std::string& why)>;

// Says what is wrong with a top-level object's own members (its "crs"), or "".
using GeoJsonTopCheck = std::function<std::string(const nlohmann::json& members)>;

// Hands each object of `bytes` to `read`. `check` sees each top-level object's "crs" member as
// {"crs": value} as soon as it has been read (before the features that follow it), and objects
// without one as {}. Returns "" when all read, or the error: the file is not JSON or not GeoJSON,
// what `check` said, or "feature N: why" from `read`.
std::string ReadGeoJsonObjects(std::string_view bytes, const GeoJsonObjectReader& read,
                               const GeoJsonTopCheck& check);

// The same over `input` from where it is, read a piece at a time.
std::string ReadGeoJsonObjects(InputReader& input, const GeoJsonObjectReader& read,
                               const GeoJsonTopCheck& check);

// The text of member `key` of `object`, or "" when it is missing or not a text (json's value()
// would throw for a member of another type).
std::string TextMember(const nlohmann::json& object, const char* key);
