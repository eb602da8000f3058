#include "support/programrun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <stb/stb_image.h>

namespace fs = std::filesystem;

namespace {

bool exited(pid_t child, int& status)
{
    return waitpid(child, &status, WNOHANG) == child;
}

int exitCodeOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// The sample data, file by file. Unit tests running beside this one may
// write and remove their own files in the source's data folder (a save's
// temporary, the disk sound driver's output): one that is gone by the time
// it is copied is not part of the sample data and is passed over.
void copySampleData(const std::string& from, const std::string& to)
{
    fs::create_directories(to);
    for (auto entry = fs::recursive_directory_iterator(from, fs::directory_options::skip_permission_denied);
         entry != fs::recursive_directory_iterator(); ++entry) {
        std::error_code error;
        const fs::path target = fs::path(to) / fs::relative(entry->path(), from, error);
        if (error) continue;
        if (entry->is_directory(error))
            fs::create_directories(target, error);
        else
            fs::copy_file(entry->path(), target, fs::copy_options::overwrite_existing, error);
        if (error && error != std::errc::no_such_file_or_directory)
            throw fs::filesystem_error("cannot copy the sample data", entry->path(), target, error);
    }
}

} // namespace

cProgramRun::cProgramRun(const char* name, const std::string& init, bool withData)
{
    program = temp.file(name);
    fs::copy_file(binaryDir() + "/bin/" + name, program);
    if (!init.empty()) temp.write("init", init);
    work = temp.path();
    if (withData) {
        work = temp.file("data");
        copySampleData(sourceDir() + "/data", work);
    }
}

cProgramRun::~cProgramRun()
{
    if (child > 0 && running()) stop(SIGKILL);
}

void cProgramRun::start(const std::vector<std::string>& environment, const std::vector<std::string>& arguments)
{
    const std::string logPath = temp.file("output.txt");
    // Emptied before the fork: a child that runs late would otherwise leave
    // the last run's log in place for the first waits of this one.
    const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A machine short of processes or memory refuses a fork for a while: try
    // again, and say so in the run's log when it never works, so the test's
    // failure names the cause instead of an empty log.
    for (int attempt = 0; attempt < 50; ++attempt) {
        child = fork();
        if (child >= 0 || (errno != EAGAIN && errno != ENOMEM)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (child < 0) {
        const int error = errno;
        if (out >= 0) close(out);
        std::ofstream(logPath, std::ios::trunc)
            << "The test could not start the program: " << std::strerror(error) << "\n";
        return;
    }
    if (child != 0) {
        if (out >= 0) close(out);
        return;
    }
    // A test killed by its time-out takes its program with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (chdir(work.c_str()) != 0) _exit(99);
    if (out < 0) _exit(99);
    dup2(out, 1);
    setenv("HOME", temp.path().c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    const char* sanitizer = getenv("ASAN_OPTIONS");
    std::string options = std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    // The end-to-end tests run side by side: a software rasteriser with a
    // thread for every processor in each of them would only fight the others.
    setenv("LP_NUM_THREADS", "2", 0);
    // A system message box waits for a person: a test that wants one unsets this.
    setenv("KORVANE_NO_MESSAGE_BOXES", "1", 1);
    for (const std::string& entry : environment) {
        size_t equals = entry.find('=');
        if (equals == std::string::npos)
            unsetenv(entry.c_str());
        else
            setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
    std::vector<std::string> words = arguments;
    std::vector<char*> argv{program.data()};
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    const std::string why = std::string("The test could not run the program: ") + std::strerror(errno) + "\n";
    if (write(1, why.data(), why.size()) < 0) _exit(98);
    _exit(98);
}

bool cProgramRun::running()
{
    if (child <= 0) return false;
    siginfo_t info{};
    return waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

bool cProgramRun::waitForLog(const std::string& text, std::chrono::milliseconds timeout)
{
    return waitForLogCount(text, 1, timeout);
}

bool cProgramRun::waitForLogCount(const std::string& text, size_t count, std::chrono::milliseconds timeout)
{
    // A program that ended writes no more: the wait ends with it.
    waitUntil([&] { return logCount(text) >= count || !running(); }, programDeadline(timeout));
    if (logCount(text) >= count) return true;
    // Said on the test's output: a log that stops short does not tell a
    // program that crashed from one that ended.
    siginfo_t info{};
    if (child > 0 && waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0)
        std::fprintf(stderr, "the program ended (%s %d) before its log held <%s>\n",
                     info.si_code == CLD_EXITED ? "exit code" : "signal", info.si_status, text.c_str());
    else if (!running())
        std::fprintf(stderr, "the program (%d) cannot be waited for (%s) before its log held <%s>\n", int(child),
                     std::strerror(errno), text.c_str());
    return false;
}

size_t cProgramRun::logCount(const std::string& text) const
{
    const std::string all = log();
    size_t n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++n;
    return n;
}

int cProgramRun::stop(int signal)
{
    if (child <= 0) return -1;
    kill(child, signal);
    return wait();
}

int cProgramRun::wait(std::chrono::milliseconds timeout)
{
    if (child <= 0) return -1;
    int status = 0;
    if (!waitUntil([&] { return exited(child, status); }, programDeadline(timeout), std::chrono::milliseconds(10))) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        child = 0;
        return -1;
    }
    child = 0;
    return exitCodeOf(status);
}

std::string cProgramRun::log() const
{
    return readWholeFile(temp.file("output.txt"));
}

namespace {

// Fields 14 and 15 of a /proc stat file, after the command in parentheses.
double processorSecondsOf(const std::string& statPath)
{
    std::string stat = readWholeFile(statPath);
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0.0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoull(field);
        if (i == 15) system = std::stoull(field);
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

double cProgramRun::cpuSeconds() const
{
    return processorSecondsOf("/proc/" + std::to_string(child) + "/stat");
}

double cProgramRun::ownCpuSeconds() const
{
    // The software rasteriser names its worker threads "llvmpipe-N"; what
    // they use is drawing, which depends on the machine.
    double seconds = 0.0;
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(child) + "/task", error)) {
        std::string name = readWholeFile(task.path().string() + "/comm");
        if (name.rfind("llvmpipe-", 0) == 0) continue;
        seconds += processorSecondsOf(task.path().string() + "/stat");
    }
    return seconds;
}

cVirtualDisplay::cVirtualDisplay(const char* screen)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    server = fork();
    if (server == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(pipeFds[0]);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        std::string fd = std::to_string(pipeFds[1]);
        // A key does not repeat for a minute: on a loaded machine the test's
        // release of a press may come late, and a repeat would act twice.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
               "-ardelay", "60000", static_cast<char*>(nullptr));
        _exit(98);
    }
    close(pipeFds[1]);
    // The server writes its display number once it accepts clients.
    std::string number;
    char c;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    if (!number.empty()) name = ":" + number;
}

cVirtualDisplay::~cVirtualDisplay()
{
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
}

std::vector<std::string> cVirtualDisplay::environment() const
{
    return {"DISPLAY=" + name, "SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "SDL_AUDIODRIVER=dummy"};
}

std::string cVirtualDisplay::run(const std::string& command) const
{
    std::string full = "DISPLAY=" + name + " " + command + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(full.c_str(), "r")) {
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

unsigned long cVirtualDisplay::focusWindowOf(pid_t pid)
{
    // The program also makes a hidden window of its own: take the visible one.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(programDeadline(std::chrono::seconds(20)));
    std::string found = run("timeout " + std::to_string(seconds.count()) +
                            " xdotool search --sync --onlyvisible --pid " + std::to_string(pid));
    unsigned long window = std::strtoul(found.c_str(), nullptr, 10);
    if (window) {
        // With no window manager the keyboard follows the pointer as well as
        // the focus: put both on the window.
        run("xdotool mousemove --window " + std::to_string(window) + " 20 20");
        run("xdotool windowfocus --sync " + std::to_string(window));
    }
    return window;
}

unsigned long cVirtualDisplay::focusWindowNamed(const std::string& title)
{
    // xdotool does not match the UTF-8 names SDL gives its message boxes; the
    // window tree lists them as `0x600002 "title": ...`.
    const std::string quoted = " \"" + title + "\":";
    unsigned long window = 0;
    const auto deadline = std::chrono::steady_clock::now() + programDeadline(std::chrono::seconds(20));
    while (!window && std::chrono::steady_clock::now() < deadline) {
        std::istringstream tree(run("xwininfo -root -tree"));
        for (std::string line; !window && std::getline(tree, line);)
            if (size_t at = line.find(quoted); at != std::string::npos)
                window = std::strtoul(line.c_str(), nullptr, 16);
        if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (window) {
        run("xdotool mousemove --window " + std::to_string(window) + " 20 20");
        run("xdotool windowfocus --sync " + std::to_string(window));
    }
    return window;
}

void cVirtualDisplay::key(const std::string& keyName)
{
    // The input service reads the keyboard's state once a pass, as a person's
    // press lasts: a press shorter than a frame would fall between two passes.
    keyDown(keyName);
    playFor(std::chrono::milliseconds(200));
    keyUp(keyName);
}

void cVirtualDisplay::tap(const std::string& keyName, std::chrono::milliseconds held)
{
    char seconds[32];
    std::snprintf(seconds, sizeof(seconds), "%.3f", double(held.count()) / 1000.0);
    run("xdotool keydown " + keyName + " sleep " + seconds + " keyup " + keyName);
}

void cVirtualDisplay::mouseMove(unsigned long window, int x, int y)
{
    run("xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y));
}

void cVirtualDisplay::mouseMoveBy(int dx, int dy)
{
    run("xdotool mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy));
}

void cVirtualDisplay::mouseDown(int button)
{
    run("xdotool mousedown " + std::to_string(button));
}

void cVirtualDisplay::mouseUp(int button)
{
    run("xdotool mouseup " + std::to_string(button));
}

bool cVirtualDisplay::pointerIn(unsigned long window, int& x, int& y)
{
    // Both answers are "X=..", "Y=.." lines, the pointer's on the screen and
    // the window's top left.
    auto field = [](const std::string& text, const char* key, int& value) {
        const size_t at = text.find(key);
        return at != std::string::npos && std::sscanf(text.c_str() + at + std::strlen(key), "%d", &value) == 1;
    };
    const std::string pointer = run("xdotool getmouselocation --shell");
    const std::string origin = run("xdotool getwindowgeometry --shell " + std::to_string(window));
    int px = 0, py = 0, wx = 0, wy = 0;
    if (!field(pointer, "X=", px) || !field(pointer, "Y=", py) || !field(origin, "X=", wx) || !field(origin, "Y=", wy))
        return false;
    x = px - wx;
    y = py - wy;
    return true;
}

void cVirtualDisplay::keyDown(const std::string& keyName)
{
    run("xdotool keydown " + keyName);
}

void cVirtualDisplay::keyUp(const std::string& keyName)
{
    run("xdotool keyup " + keyName);
}

std::string cVirtualDisplay::windowName(unsigned long window)
{
    std::string title = run("xdotool getwindowname " + std::to_string(window));
    while (!title.empty() && (title.back() == '\n' || title.back() == '\r')) title.pop_back();
    return title;
}

bool pressUntil(cVirtualDisplay& display, cProgramRun& run, const char* key, const std::string& answer,
                std::chrono::milliseconds timeout)
{
    const size_t before = run.logCount(answer);
    const auto end = std::chrono::steady_clock::now() + programDeadline(timeout);
    while (std::chrono::steady_clock::now() < end && run.running()) {
        // Held for a few passes of a loaded race, which reads the keys once a
        // slow pass, and let go by the same command: a release sent by a
        // second command, once the answer shows, comes as late as a loaded
        // machine starts it, late enough for a menu to repeat a key held past
        // a third of a second.
        const size_t logged = run.log().size();
        display.tap(key, std::chrono::milliseconds(300));
        // A loaded program answers late: a second press too soon would act
        // twice. One that answered the key with another line (a point on the
        // way to the one asked for) is pressed again soon.
        waitUntil([&] { return run.logCount(answer) > before || run.log().size() > logged || !run.running(); },
                  programDeadline(std::chrono::seconds(3)));
        if (run.waitForLogCount(answer, before + 1, std::chrono::milliseconds(300))) return true;
        if (run.log().size() == logged && run.waitForLogCount(answer, before + 1, std::chrono::seconds(3))) return true;
    }
    return run.logCount(answer) > before;
}

uint32_t tPicture::at(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return pixels[size_t(y) * size_t(width) + size_t(x)];
}

size_t tPicture::colours() const
{
    return std::set<uint32_t>(pixels.begin(), pixels.end()).size();
}

namespace {

tPicture readImage(const std::string& path)
{
    tPicture picture;
    int w = 0, h = 0, channels = 0;
    unsigned char* image = stbi_load(path.c_str(), &w, &h, &channels, 3);
    if (!image) return picture;
    picture.width = w;
    picture.height = h;
    picture.pixels.resize(size_t(w) * size_t(h));
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = uint32_t(image[3 * i]) << 16 | uint32_t(image[3 * i + 1]) << 8 | image[3 * i + 2];
    stbi_image_free(image);
    return picture;
}

} // namespace

tPicture captureWindow(const cVirtualDisplay& display, unsigned long window)
{
    cTempFolder folder;
    const std::string path = folder.file("window.ppm");
    const std::string command = "DISPLAY=" + display.display() + " import -window " + std::to_string(window) +
                                " ppm:" + path + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return readImage(path);
}

tPicture waitForStillPicture(const cVirtualDisplay& display, unsigned long window, std::chrono::milliseconds timeout)
{
    tPicture last = captureWindow(display, window);
    waitUntil(
        [&] {
            tPicture now = captureWindow(display, window);
            const bool still = now.width > 0 && now.width == last.width && now.pixels == last.pixels;
            last = std::move(now);
            return still;
        },
        programDeadline(timeout), std::chrono::milliseconds(200));
    return last;
}

bool waitForFile(const std::string& path, std::chrono::milliseconds timeout)
{
    std::error_code error;
    std::uintmax_t last = 0;
    return waitUntil(
        [&] {
            const std::uintmax_t size = fs::file_size(path, error);
            if (error || size == 0) return false;
            const bool same = size == last;
            last = size;
            return same;
        },
        programDeadline(timeout), std::chrono::milliseconds(50));
}

tPicture readBmp(const std::string& path)
{
    return readImage(path);
}

int32_t colourDistance(uint32_t a, uint32_t b)
{
    int32_t worst = 0;
    for (int shift : {0, 8, 16}) {
        int32_t d = std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF));
        worst = std::max(worst, d);
    }
    return worst;
}
