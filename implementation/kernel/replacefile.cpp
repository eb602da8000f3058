/*
 * Writes new contents beside the target and renames them over it. The stream doubles as the state:
 * non-null while an uncommitted temporary file is open, null after commit or a failed creation.
 */
#include "implementation/kernel/replacefile.h"

#include "platform/os/files.h"

void removeStaleReplacements(const std::string& target, const char* prefix)
{
    platform::removeStaleTempFiles(platform::folderOf(target), prefix, STALE_REPLACEMENT_SECONDS);
}

cFileReplacement::cFileReplacement(const std::string& targetPath, const char* prefix) : target(targetPath)
{
    removeStaleReplacements(target, prefix);
    stream = platform::createPrivateTempFile(platform::folderOf(target), prefix, temporary);
}

cFileReplacement::~cFileReplacement()
{
    if (!stream) return;
    std::fclose(stream);
    platform::removeFile(temporary.c_str());
}

bool cFileReplacement::commit()
{
    if (!stream) return false;
    bool ok = std::fflush(stream) == 0;
    // Without the sync the rename can reach the disk before the data does,
    // and a power cut then leaves an empty file under the old name.
    ok = platform::syncFile(stream) && ok;
    // The call stands before `&& ok` so that the stream is closed even after an earlier failure.
    ok = std::fclose(stream) == 0 && ok;
    stream = nullptr;
    ok = ok && platform::makeOrdinaryFile(temporary.c_str()) && platform::renameFile(temporary.c_str(), target.c_str());
    if (!ok) platform::removeFile(temporary.c_str());
    return ok;
}

bool replaceFile(const std::string& target, const char* prefix, const void* data, size_t size)
{
    cFileReplacement replacement(target, prefix);
    if (!replacement.file()) return false;
    // A short write returns without commit, and the destructor removes the temporary file. Size 0
    // skips the write and commits an empty file.
    if (size && std::fwrite(data, 1, size, replacement.file()) != size) return false;
    return replacement.commit();
}
