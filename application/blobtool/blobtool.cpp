#include "application/blobtool/blobtool.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "implementation/kernel/ibinaryfile.h"
#include "implementation/kernel/itextfile.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/blob.h"
#include "kernel/win32/filemanager.h"

namespace {

constexpr uint32_t TOOL_FORMAT_FLAGS = 130;
constexpr size_t WORD_SIZE = 1024;

void toForwardSlashes(char* text)
{
    for (; *text; ++text)
        if (*text == '\\') *text = '/';
}

} // namespace

void cBlobTool::init(const char* commandLine, cPerspective*, IView*)
{
    if (globalLog) globalLog->setFormatFlags(TOOL_FORMAT_FLAGS);

    char rootDir[WORD_SIZE] = "", input[WORD_SIZE] = "", blobName[WORD_SIZE] = "";
    int32_t buildVersion = 0;
    const char* arguments = commandLine ? std::strstr(commandLine, "rootdir: ") : nullptr;
    if (!arguments || std::sscanf(arguments, "rootdir: %1023s input: %1023s blob: %1023s buildVersion: %d", rootDir,
                                  input, blobName, &buildVersion) != 4) {
        KLOG_ERR(MODULE_BUILD_TOOL, "cBlobTool::init",
                 "Usage: rootdir: <folder> input: <list file> blob: <blob file> buildVersion: <number>");
        endProcess(1);
        return;
    }
    toForwardSlashes(rootDir);
    // The folder may be given with or without its closing slash, and a listed
    // name with or without its leading one: they join with one slash.
    for (size_t n = std::strlen(rootDir); n > 0 && rootDir[n - 1] == '/'; --n) rootDir[n - 1] = '\0';

    auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
    ITextFile* list = files ? files->openTextFile(input, FILE_READ) : nullptr;
    if (!list) {
        KLOG_ERR(MODULE_BUILD_TOOL, "cBlobTool::init", "Input file not found!");
        endProcess(1);
        return;
    }
    auto* blob = createKernelObject<cBlob>(ClassIDs::BLOB);
    if (!blob) {
        files->closeFile(list);
        KLOG_ERR(MODULE_BUILD_TOOL, "cBlobTool::init", "No blob archive");
        endProcess(1);
        return;
    }

    bool complete = true;
    char line[WORD_SIZE];
    while (list->getLine(line, sizeof(line))) {
        toForwardSlashes(line);
        line[std::strcspn(line, "\r\n")] = '\0';
        if (!line[0]) continue;
        char path[WORD_SIZE];
        const char* name = line + (line[0] == '/' ? 1 : 0);
        if (std::snprintf(path, sizeof(path), "%s/%s", rootDir, name) >= int(sizeof(path))) {
            // A cut path would pack some other file under this name.
            KLOG_ERR(MODULE_BUILD_TOOL, "cBlobTool::init", "Path too long: %s/%s", rootDir, name);
            complete = false;
            continue;
        }
        IBinaryFile* file = files->openBinaryFile(path, FILE_READ);
        if (!file) {
            KLOG_ERR(MODULE_BUILD_TOOL, "cBlobTool::init", "Failed to open file <%s>!", path);
            complete = false;
            continue;
        }
        if (!blob->addFile(line, file)) complete = false;
        files->closeFile(file);
    }
    files->closeFile(list);

    const bool saved = blob->saveToFile(files->resolveName(blobName).c_str(), buildVersion);
    releaseKernelObject(blob);
    // The archive is still written without the files that failed, but the run
    // counts as failed so that a build notices the gap.
    endProcess(saved && complete ? 0 : 1);
}
