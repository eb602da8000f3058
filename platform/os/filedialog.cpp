/*
 * Gets file names from the first source that applies: a preset answer, a zenity dialog run as a
 * child process, or a line typed on the console. All three deliver one string of names separated
 * by "|", which a shared splitter turns into the list. An answer that yields no names counts as
 * cancelled, and so does having no source to ask.
 */
#include "platform/os/filedialog.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

extern char** environ;

namespace platform {
namespace {

std::string presetAnswer;

// Appends the non-empty pieces and trims line ends. "a.txt|b.txt" plus a newline is 12 characters:
// the first pass cuts at 5 and goes on from 6, the second runs to 12 and drops the newline, and
// start becomes 13, which ends the loop.
void splitNames(const std::string& text, std::vector<std::string>& names)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('|', start);
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(start, end - start);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        if (!name.empty()) names.push_back(name);
        start = end + 1;
    }
}

bool programOnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string folders(path);
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string candidate = folders.substr(start, end - start) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Runs zenity and reads its answer from a pipe; no shell is involved.
tDialogResult askDesktop(const tFileDialogRequest& request, std::vector<std::string>& names)
{
    std::vector<std::string> args = {"zenity", "--file-selection", "--separator=|"};
    if (request.save) args.push_back("--save");
    // Saving takes a single target, so multiSelect is ignored when save is set.
    if (request.multiSelect && !request.save) args.push_back("--multiple");
    if (!request.title.empty()) args.push_back("--title=" + request.title);
    // The trailing slash marks the value as a folder to open in, not a file to preselect.
    if (!request.initialFolder.empty()) args.push_back("--filename=" + request.initialFolder + "/");
    if (!request.pattern.empty()) {
        std::string patterns = request.pattern;
        // Requests separate patterns with ";" but zenity expects spaces: "*.klf;*.xml" becomes
        // "*.klf *.xml".
        for (char& c : patterns)
            if (c == ';') c = ' ';
        args.push_back("--file-filter=" + patterns);
    }
    std::vector<char*> argv;
    // These pointers refer to the strings inside args, so args must not change from here until the
    // spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return tDialogResult::FAILED;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe. The parent closes its own copy of the write
    // end after the spawn; otherwise the read loop would never see the end of the data.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t child = 0;
    int spawned = posix_spawnp(&child, "zenity", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return tDialogResult::FAILED;
    }
    // The pipe is drained before waiting for the child: with a long answer the child could block
    // on a full pipe while the parent waited for its exit.
    std::string answer;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0) answer.append(chunk, size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return tDialogResult::FAILED;
    // zenity exits with 1 when the user cancels or closes the dialog.
    if (WEXITSTATUS(status) == 1) return tDialogResult::CANCELLED;
    if (WEXITSTATUS(status) != 0) return tDialogResult::FAILED;
    splitNames(answer, names);
    return names.empty() ? tDialogResult::CANCELLED : tDialogResult::CHOSEN;
}

tDialogResult askConsole(const tFileDialogRequest& request, std::vector<std::string>& names)
{
    std::printf("%s%s (%s): ", request.title.empty() ? "File name" : request.title.c_str(),
                request.multiSelect ? ", several separated by |" : "", request.pattern.c_str());
    // The prompt has no newline, so it could otherwise stay in the buffer while the program waits
    // for input.
    std::fflush(stdout);
    std::string line;
    if (!std::getline(std::cin, line)) return tDialogResult::CANCELLED;
    splitNames(line, names);
    return names.empty() ? tDialogResult::CANCELLED : tDialogResult::CHOSEN;
}

} // namespace

void setFileDialogAnswer(const std::string& names)
{
    presetAnswer = names;
}

tDialogResult askFileNames(const tFileDialogRequest& request, std::vector<std::string>& names)
{
    names.clear();
    // The preset is not used up: it answers each later request too, until it is replaced or
    // cleared. One holding only separators, such as "|", gives CANCELLED without asking anyone.
    if (!presetAnswer.empty()) {
        splitNames(presetAnswer, names);
        return names.empty() ? tDialogResult::CANCELLED : tDialogResult::CHOSEN;
    }
    bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (display && programOnPath("zenity")) return askDesktop(request, names);
    // Without a terminal there may be nobody to type, so a run with redirected input cancels
    // instead of reading that input as a file name.
    if (::isatty(STDIN_FILENO)) return askConsole(request, names);
    return tDialogResult::CANCELLED;
}

} // namespace platform
