// Reelcast against the ffmpeg tool on the same clip: decoding and conversion
// to 32-bit BGRA words, one decoding thread each. The library should stay
// within 10 % of the tool.
#include "videoplayer/reelcast.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const char* const CLIP = REELCAST_BENCH_CLIP;
const char* const FFMPEG = REELCAST_BENCH_FFMPEG;
// Must agree with the rate and duration makeClip asks for, 30 * 10. measure rejects any other
// frame count.
constexpr int CLIP_FRAMES = 300;  // ten seconds at 30 per second

// Written by measure and read by main. Each stays 0 when its benchmark was filtered out or failed.
double libraryFps = 0.0;
double toolFps = 0.0;

// Starts a program and waits for it; true only for a normal exit with code 0. The first argument
// must be a path, since posix_spawn does not search PATH. The strings are taken by value because
// argv needs writable pointers that live until the call is over.
bool run(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    // The argument array has to end in a null pointer.
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reuses an existing clip. A new one is encoded under a temporary name and renamed only when
// complete, so an interrupted run leaves no half clip at CLIP.
bool makeClip()
{
    std::filesystem::path clip(CLIP);
    std::error_code error;
    if (std::filesystem::exists(clip, error)) {
        return true;
    }
    std::filesystem::create_directories(clip.parent_path(), error);
    std::string partial = clip.string() + ".partial.mp4";
    fprintf(stderr, "Making %s\n", CLIP);
    if (!run({FFMPEG, "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
              "testsrc2=size=1280x720:rate=30:duration=10", "-c:v", "libx264", "-preset", "medium", "-pix_fmt",
              "yuv420p", "-an", partial})) {
        return false;
    }
    std::filesystem::rename(partial, clip, error);
    return !error;
}

// Drains the player's queue until the clip ends and returns the number of frames, or -1 if the
// clip cannot be opened.
int decodeThroughLibrary()
{
    if (!krvInitVideoPlayer(CLIP)) {
        return -1;
    }
    int frames = 0;
    for (;;) {
        // Read before the queue size. The other order could see an empty queue, then the last
        // frame and the end arriving together, and drop that frame.
        bool finished = krvVideoPlayerFinished() != 0;
        uint32_t queued = krvGetVideoQueueSize();
        if (queued > 0) {
            krvLockVideoQueue();
            // Takes just the frames counted before the lock; later ones wait for the next round.
            for (; queued > 0; --queued) {
                tVideoFrameRecord frame;
                krvGetVideoQueueElem(&frame);
                benchmark::DoNotOptimize(frame.picture[0]);
                ++frames;
            }
            krvUnlockVideoQueue();
        } else if (finished) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    krvKillVideoPlayer();
    return frames;
}

// Times decode with its own clock and stores the frame rate in fps. 900 frames in 1.5 seconds give
// 600. On a wrong frame count it stops early and leaves fps untouched.
template <typename tDecode>
void measure(benchmark::State& state, double& fps, tDecode decode)
{
    double seconds = 0.0;
    int frames = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int decoded = decode();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (decoded != CLIP_FRAMES) {
            state.SkipWithError("the clip did not decode whole");
            return;
        }
        frames += decoded;
    }
    fps = frames / seconds;
    state.counters["fps"] = fps;
}

void BM_ReelcastDecode720p(benchmark::State& state)
{
    measure(state, libraryFps, decodeThroughLibrary);
}

void BM_FfmpegToolDecode720p(benchmark::State& state)
{
    // Starting and ending the process are part of the tool's time. Its frames are not counted
    // here: a clean exit stands for the whole clip.
    measure(state, toolFps, [] {
        bool done = run({FFMPEG, "-nostdin", "-loglevel", "error", "-threads", "1", "-i", CLIP, "-an", "-pix_fmt",
                         "bgra", "-f", "null", "-"});
        return done ? CLIP_FRAMES : -1;
    });
}

// Wall time is used because the decoding runs outside the benchmark's own thread.
BENCHMARK(BM_ReelcastDecode720p)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegToolDecode720p)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Done before any benchmark runs, so encoding the clip is never timed.
    if (!makeClip()) {
        fprintf(stderr, "Cannot make %s with %s\n", CLIP, FFMPEG);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    // The ratio needs both results. 570 against 600 fps gives 0.950, within the 10 % goal.
    if (libraryFps > 0.0 && toolFps > 0.0) {
        printf("Reelcast %.1f fps, ffmpeg %.1f fps, ratio %.3f\n", libraryFps, toolFps, libraryFps / toolFps);
    }
    benchmark::Shutdown();
    return 0;
}
