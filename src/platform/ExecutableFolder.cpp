/*
 * Resolves the /proc/self/exe link to the executable's path, drops the file name and appends the
 * slash.
 */
#include "platform/ExecutableFolder.h"

#include <filesystem>
#include <system_error>

std::string ExecutableFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !self.has_parent_path()) {
        return "./";
    }
    return self.parent_path().native() + '/';
}
