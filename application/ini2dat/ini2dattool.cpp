/*
 * Loads the named ini file through the config reader, checks that a fresh cache file resulted, and
 * passes 0 or 1 to endProcess.
 */
#include "application/ini2dat/ini2dattool.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/config/configfile.h"
#include "base/config/configreader.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

// "ini2dat  a.ini x" gives "a.ini"; a null line or one without a blank gives an empty string.
std::string cIni2datTool::sourceName(const char* commandLine)
{
    if (!commandLine) return std::string();
    const char* word = std::strchr(commandLine, ' ');
    if (!word) return std::string();
    while (*word == ' ') ++word;
    const char* end = std::strchr(word, ' ');
    return end ? std::string(word, end) : std::string(word);
}

void cIni2datTool::init(const char* commandLine, cPerspective*, IView*)
{
    const std::string source = sourceName(commandLine);
    std::printf("ini2dat\nSRC:%s\n", source.c_str());
    std::fflush(stdout);

    auto* reader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!reader) {
        KLOG_ERR(MODULE_APPLICATION, "cIni2datTool::init", "No INI reader");
        endProcess(1);
        return;
    }
    // The reader reports a cache it could not write only in its log; the tool
    // must not claim success for it, so it looks for the file it should have
    // made.
    const int64_t before = std::time(nullptr);
    // An empty name is never loaded and ends as a failure.
    bool ok = !source.empty() && reader->load(source.c_str(), true);
    releaseKernelObject(reader);
    char* cacheName = ok ? cConfigReader::makeCacheName(source.c_str()) : nullptr;
    int64_t written = 0;
    // The file time is divided down to whole seconds, and one second of slack is allowed. With
    // before = 100, a cache stamped 99.4 counts as 99 and passes, while 98.9 counts as 98 and
    // fails.
    ok = cacheName && configfile::getModificationTime(cacheName, &written) && written / 1000000000 >= before - 1;
    delete[] cacheName;
    if (!ok) {
        KLOG_ERR(MODULE_APPLICATION, "cIni2datTool::init", "Failed to convert: %s", source.c_str());
        endProcess(1);
        return;
    }
    endProcess(0);
}
