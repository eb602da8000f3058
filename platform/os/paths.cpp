/*
 * Finds names, folders and the executable on a file system where case matters. resolvePath does
 * the main work, calling findCaseless for a path component that has no exact match.
 */
#include "platform/os/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

bool exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The one entry of `folder` whose name equals `name` without regard to case.
bool findCaseless(const std::string& folder, const std::string& name, std::string& found)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    bool ok = false;
    // If several entries differ only in case, the first one readdir returns is taken.
    while (dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(dir);
    return ok;
}

} // namespace

std::string resolvePath(const char* name)
{
    if (!name) return std::string();
    std::string path(name);
    for (char& c : path)
        if (c == '\\') c = '/';
    // An exact match skips the folder scans below.
    if (path.empty() || exists(path)) return path;

    // Walk the components, replacing each missing one by its case-insensitive match.
    std::string resolved;
    size_t start = 0;
    if (path[0] == '/') {
        resolved = "/";
        start = 1;
    }
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (!part.empty()) {
            std::string candidate = resolved + part;
            if (!exists(candidate)) {
                std::string match;
                std::string folder = resolved.empty() ? std::string(".") : resolved;
                // For "ini/Options.ini" beside a folder "Ini" holding "options.ini", the first
                // round gives "Ini/" and the second "Ini/options.ini". A component without a match
                // stays as written, so the result can still name a file about to be created.
                if (findCaseless(folder, part, match)) candidate = resolved + match;
            }
            resolved = candidate;
            if (end < path.size()) resolved += "/";
        } else if (end < path.size() && !resolved.empty() && resolved.back() != '/') {
            resolved += "/";
        }
        start = end + 1;
    }
    return resolved;
}

std::string documentsFolder()
{
    if (const char* documents = std::getenv("XDG_DOCUMENTS_DIR"); documents && *documents) return documents;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/Documents";
}

bool makeFolders(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // The error code is dropped because this check decides: a folder that was already there counts
    // as success, a plain file of that name does not.
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string executablePath()
{
    char buffer[4096];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0) return std::string();
    // readlink adds no terminator, which is why it was offered one byte less than the buffer
    // holds.
    buffer[length] = '\0';
    return buffer;
}

} // namespace platform
