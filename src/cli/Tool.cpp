#include "cli/Tool.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "exchange/PlaceImport.h"
#include "exchange/PlaceValues.h"
#include "model/PlaceCheck.h"
#include "platform/ExecutableFolder.h"
#include "platform/Format.h"
#include "platform/ImageSize.h"
#include "platform/IniFile.h"
#include "settings/SettingsLocation.h"

namespace {
bool IsNumberArgument(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-' &&
           ((argument[1] >= '0' && argument[1] <= '9') || argument[1] == '.');
}

std::string FolderOf(const std::string& file) {
    const std::string::size_type slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A map argument names a bitmap when it holds a folder or names a file in the current folder.
bool IsBitmapPath(const std::string& map) {
    std::error_code error;
    return map.find('/') != std::string::npos || std::filesystem::is_regular_file(map, error);
}
}  // namespace

std::string Arguments::Value(std::string_view option, const std::string& fallback) const {
    for (const auto& [name, value] : Values) {
        if (name == option) {
            return value;
        }
    }
    return fallback;
}

Arguments ParseArguments(const std::vector<std::string>& arguments,
                         const std::set<std::string>& flags, const std::set<std::string>& valued) {
    Arguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-" ||
            IsNumberArgument(argument)) {
            parsed.Positionals.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (flags.count(argument) > 0) {
            if (!parsed.Flags.insert(argument).second) {
                throw UsageError(argument + " is given twice");
            }
        } else if (valued.count(argument) > 0) {
            if (i + 1 >= arguments.size()) {
                throw UsageError(argument + " needs a value");
            }
            if (!parsed.Value(argument).empty()) {
                throw UsageError(argument + " is given twice");
            }
            // An empty value would read as no option at all (--settings "" as the default file).
            if (arguments[i + 1].empty()) {
                throw UsageError(argument + " needs a value, not an empty text");
            }
            parsed.Values.emplace_back(argument, arguments[++i]);
        } else {
            throw UsageError("unknown option " + argument);
        }
    }
    return parsed;
}

void ToolMessage(const std::string& text) {
    std::fprintf(stderr, "quillmap-tool: %s\n", text.c_str());
}

ToolSettings LocateSettings(const std::string& option) {
    if (!option.empty()) {
        return ToolSettings{option, {FolderOf(option)}};
    }
    const ProgramPlaces places = LocateProgramPlaces(ExecutableFolder(), CurrentUserFolders());
    try {
        SeedSettingsFile(places);
    } catch (const std::exception& error) {
        ToolMessage(error.what());  // then there is no settings file to read: no map is known
    }
    return ToolSettings{places.SettingsFile, {places.MapsFolder}, places.Installed};
}

namespace {
// The bitmap of a section: in the first map folder that holds it, else in the first folder.
std::string BitmapOfSection(const ToolSettings& settings, const std::string& section) {
    for (const std::string& folder : settings.MapFolders) {
        std::error_code error;
        if (std::filesystem::is_regular_file(folder + section, error)) {
            return folder + section;
        }
    }
    return settings.MapFolders.empty() ? section : settings.MapFolders.front() + section;
}
}  // namespace

std::vector<std::string> MapSections(const std::string& settingsFile) {
    return IniFile(settingsFile).Read().SectionNames();
}

ToolMap::ToolMap() = default;
ToolMap::~ToolMap() = default;

std::unique_ptr<ToolMap> ToolMap::Open(const ToolSettings& settings, const std::string& map,
                                       bool mustBeCalibrated, bool withList) {
    std::unique_ptr<ToolMap> opened(new ToolMap());
    const std::string& settingsFile = settings.File;
    const std::string path = IsBitmapPath(map) ? map : BitmapOfSection(settings, map);
    const std::string section = FileNameOf(path);
    try {
        IniFile(settingsFile).Check();  // a missing file passes: import creates it
    } catch (const NotASettingsFile& error) {
        throw UnusableMap(error.what());
    }
    if (!IniFile(settingsFile).Read().SectionExists(section)) {
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) {
            throw UnusableMap("the map \"" + section +
                              "\" is not calibrated: it has no section in " + settingsFile +
                              " yet");
        }
        throw UnusableMap("no map \"" + section + "\" in " + settingsFile +
                          " (quillmap-tool list shows the maps it holds)");
    }
    ProgramPlaces places;
    places.Installed = settings.Installed;
    places.SettingsFile = settingsFile;
    // An installed program's maps folder stays known, so that no export goes into the
    // package's folder; otherwise the map's own folder stands for it.
    places.MapsFolder = settings.Installed ? settings.MapFolders.front() : FolderOf(path);
    opened->document_ = std::make_unique<MapDocument>(opened->marks_, places);
    MapDocument& document = *opened->document_;
    document.RecordsHistory = false;     // the tool never undoes
    document.KeepsAddedRecords = false;  // nor uses the places it imported once they are saved
    document.SavesListInPlace = true;    // and writes each save before the list changes again
    document.LoadsList = withList;
    BitmapSize size;
    if (IsBitmapPath(map)) {
        if (const auto read = ImageFileSize(path)) {
            size = BitmapSize{read->first, read->second};
        }
    }
    document.OpenMap(path, size);
    if (document.DeclinedSize.Known()) {
        throw UnusableMap("the calibration stored for " + section + " was made on a " +
                          std::to_string(document.DeclinedSize.Width) + " x " +
                          std::to_string(document.DeclinedSize.Height) + " map; " + path + " is " +
                          std::to_string(size.Width) + " x " + std::to_string(size.Height));
    }
    if (mustBeCalibrated && !document.Calibrated()) {
        throw UnusableMap("the map \"" + section +
                          "\" is not calibrated: click its two scale points in the window first");
    }
    return opened;
}

bool ReadPlace(const std::string& text, const char* which, GeoPoint& place, std::string& why) {
    const std::size_t semicolon = text.find(';');
    if (semicolon == std::string::npos) {
        why = std::string("the ") + which + " place \"" + text +
              "\" is not \"LAT;LON\": the \";\" is missing";
        return false;
    }
    // A further ";" stays in the longitude text, which then does not read. The texts are parted
    // by ";", so a "," in a plain number is its decimal mark, as in a ";"-separated file.
    if (!ReadCoordinate(text.substr(0, semicolon), "latitude", true, place.Latitude, why) ||
        !ReadCoordinate(text.substr(semicolon + 1), "longitude", true, place.Longitude, why)) {
        why = std::string("the ") + which + " place: " + why;
        return false;
    }
    const std::string problem = LatitudeProblem(place.Latitude);
    if (!problem.empty()) {
        why = std::string("the ") + which + " place: " + problem;
        return false;
    }
    return true;
}
