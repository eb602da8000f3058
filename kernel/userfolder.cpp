/*
 * Chooses the folder for a game's user files and moves files into it from the folder that games
 * share. setGameUserFolder has to succeed before adoptSharedUserFile can do anything, because the
 * latter works from the current user folder.
 */
#include "kernel/userfolder.h"

#include <cstdio>
#include <cstring>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"

std::string sharedUserFolder()
{
    const std::string documents = platform::documentsFolder();
    return documents.empty() ? std::string() : documents + "/Korvane/";
}

bool setGameUserFolder(const char* name)
{
    const std::string shared = sharedUserFolder();
    // Separators and ".." are refused so that the name cannot lead out of the shared folder.
    if (!name || !*name || shared.empty() || std::strpbrk(name, "/\\") || std::strcmp(name, "..") == 0) return false;
    // The length is checked before the slash is added: 1,022 characters pass and become 1,023.
    const std::string folder = shared + name;
    // The context keeps at most 1,023 characters.
    if (folder.size() >= 1023 || !platform::makeFolders(folder)) {
        KLOG_ERR(MODULE_KERNEL, "setGameUserFolder", "Cannot make the user folder %s", folder.c_str());
        return false;
    }
    setUserFolder((folder + "/").c_str());
    return true;
}

bool adoptSharedUserFile(const char* name, bool (*isOwn)(const std::vector<uint8_t>& bytes))
{
    const std::string shared = sharedUserFolder();
    // The user folder must be longer than the shared path and begin with it; while the two are
    // equal, source and target would be the same file.
    const std::string own = getUserFolder();
    // Only a game folder inside the shared one has anything to take over.
    if (!name || !*name || !isOwn || shared.empty() || own.size() <= shared.size() ||
        own.compare(0, shared.size(), shared) != 0)
        return false;
    const std::string from = shared + name, to = own + name;
    if (platform::fileExists(to.c_str())) return false;
    std::vector<uint8_t> bytes;
    // The bytes are read only for isOwn to judge; the move itself is a rename, so a refused file
    // stays where it was.
    if (!platform::readWholeFile(from.c_str(), bytes) || !isOwn(bytes)) return false;
    if (!platform::renameFile(from.c_str(), to.c_str())) {
        KLOG_ERR(MODULE_KERNEL, "adoptSharedUserFile", "Cannot move %s to %s", from.c_str(), to.c_str());
        return false;
    }
    KLOG_MSG(MODULE_KERNEL, "adoptSharedUserFile", "Moved %s to %s", from.c_str(), to.c_str());
    return true;
}
