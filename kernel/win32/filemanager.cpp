/*
 * Opens, reads and closes files by name, on disk or inside one mounted archive. Disk opens go
 * through resolveName, which places a name under the root directory. openBinaryFile tries the
 * archive first for read-only opens and falls back to disk; readWholeFile builds on it, while text
 * files come from disk only. An opened file is a heap object that the caller owns and hands back
 * to closeFile.
 */
#include "kernel/win32/filemanager.h"

#include <cstddef>
#include <cstring>

#include "implementation/kernel/helpers.h"
#include "implementation/kernel/ibinaryfile.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/blob.h"
#include "kernel/pc/binaryfile.h"
#include "kernel/pc/textfile.h"
#include "kernel/userfolder.h"
#include "platform/os/files.h"

// The root starts as an owned empty string, so it can be replaced and freed like any later one,
// and getRootDirectory has a string to return from the start.
cWin32FileManager::cWin32FileManager() : rootDir(duplicateString(""))
{
    classId = ClassID::FILE_MANAGER;
}

cWin32FileManager::~cWin32FileManager()
{
    delete[] rootDir;
    delete[] blobName;
    releaseKernelObject(blob);
    blob = nullptr;
}

void cWin32FileManager::setProfileFolder(const char* folder)
{
    setGameUserFolder(folder);
}

void cWin32FileManager::setRootDirectory(const char* i_rootDir)
{
    if (!KCHECK(MODULE_KERNEL, "cWin32FileManager::setRootDirectory", i_rootDir != NULL)) return;
    // The copy is made before the old root is freed, since the argument may be the pointer that
    // getRootDirectory returned.
    char* copy = duplicateString(i_rootDir);
    delete[] rootDir;
    rootDir = copy;
}

const char* cWin32FileManager::getRootDirectory()
{
    return rootDir;
}

void cWin32FileManager::mountBlob(const char* filename)
{
    delete[] blobName;
    blobName = nullptr;
    // Deleting the archive detaches every member still open on its stream.
    releaseKernelObject(blob);
    blob = nullptr;
    // A null name only unmounts: later opens go straight to disk.
    if (!filename) return;
    blobName = duplicateString(filename);
    blob = createKernelObject<cBlob>(ClassIDs::BLOB);
    if (blob) blob->load(filename);
}

// A name with a drive ("c:/x.ini", "c:\x.ini") is a Windows absolute path: it
// resolves under the root, without its drive. A name that starts with "/" is
// this system's absolute path and opens unchanged, as does every name while
// the root is empty; any other name is joined to the root.
std::string cWin32FileManager::resolveName(const char* filename) const
{
    std::string name(filename ? filename : "");
    size_t drive = name.find(":/");
    if (drive == std::string::npos) drive = name.find(":\\");
    if (drive != std::string::npos) {
        // For "c:/x.ini" the colon is at 1, so "c:" goes first and the slash after it next. With
        // the root "data" the result is "data/x.ini".
        name.erase(0, drive + 1);
        while (!name.empty() && (name[0] == '/' || name[0] == '\\')) name.erase(0, 1);
    } else if (!name.empty() && name[0] == '/') {
        return name;
    }
    if (!rootDir || !*rootDir) return name;
    return std::string(rootDir) + "/" + name;
}

const char* fileModeText(uint32_t mode)
{
    // Append outranks the other flags: read with append gives "a+b", and a write flag beside
    // append changes nothing.
    const bool read = mode & FILE_READ, write = mode & FILE_WRITE, append = mode & FILE_APPEND;
    if (append) return read ? "a+b" : "ab";
    if (read && write) return "wrb";
    if (write) return "wb";
    if (read) return "rb";
    return "";
}

IBinaryFile* cWin32FileManager::openBinaryFile(const char* filename, uint32_t mode)
{
    if (!KCHECK(MODULE_KERNEL, "cWin32FileManager::openBinaryFile", filename != NULL)) return nullptr;
    // The mode must be exactly FILE_READ; with a further flag set, the archive is passed over and
    // the disk is used.
    if (blob && mode == FILE_READ) {
        int64_t offset = 0;
        uint32_t size = 0;
        if (IBinaryFile* archiveFile = blob->find(filename, &offset, &size)) {
            auto* shared = static_cast<cBinaryFile*>(archiveFile);
            auto* member = new cBinaryFile();
            // The member reads through the archive's own stream, bounded by its offset and size.
            // It is registered with the archive, which must know its open members when it is
            // released.
            member->makeMember(blob, shared->stream().f, offset, size);
            blob->addMember(&member->stream());
            member->open(filename, "rb");
            return member;
        }
    }
    auto* file = new cBinaryFile();
    if (!file->open(resolveName(filename).c_str(), fileModeText(mode))) {
        delete file;
        return nullptr;
    }
    return file;
}

ITextFile* cWin32FileManager::openTextFile(const char* filename, uint32_t mode)
{
    if (!KCHECK(MODULE_KERNEL, "cWin32FileManager::openTextFile", filename != NULL)) return nullptr;
    auto* file = new cTextFile();
    if (!file->open(resolveName(filename).c_str(), fileModeText(mode))) {
        delete file;
        return nullptr;
    }
    return file;
}

void cWin32FileManager::closeFile(IFile* file)
{
    if (!file) return;
    file->close();
    delete file;
}

bool cWin32FileManager::readWholeFile(const char* filename, std::vector<uint8_t>& bytes, bool* opened)
{
    bytes.clear();
    IBinaryFile* file = openBinaryFile(filename, FILE_READ);
    // Reported before the early return, so a failed open and a short read can be told apart.
    if (opened) *opened = file != nullptr;
    if (!file) return false;
    bytes.resize(file->getSize());
    // An empty file counts as whole without a read.
    const bool whole = bytes.empty() || file->read(bytes.data(), uint32_t(bytes.size())) == bytes.size();
    closeFile(file);
    if (!whole) bytes.clear();
    return whole;
}

int64_t cWin32FileManager::getFileTime(const char* filename)
{
    // A file and its cache inside one archive must always have equal times.
    const char* name = blob ? blobName : filename;
    // While an archive is mounted the argument is not looked at, so even a null name gets the
    // archive's time.
    if (!name) return -1;
    return platform::fileModificationTime(resolveName(name).c_str());
}

cBase* createFileManager()
{
    return new cWin32FileManager();
}
