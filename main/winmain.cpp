#include <csignal>
#include <cstring>
#include <string>

#include "kernel/crashreport.h"
#include "kernel/scheduler.h"
#include "main/startup.h"
#include "platform/os/process.h"

namespace {

void stopOnSignal(int)
{
    cScheduler::requestStop();
}

} // namespace

int main(int argc, char** argv)
{
    std::string commandLine = rebuildCommandLine(argc, argv);
    platform::rememberProcessArguments(argc, argv);

    if (commandLine.find("-report") != std::string::npos) {
        // The crash report takes every fatal signal, the terminal's quit included.
        static cCrashReport report;
    } else {
        // A quit from the terminal ends the main loop after the pass in progress,
        // so the teardown runs as for any other quit.
        struct sigaction action {};
        action.sa_handler = stopOnSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    }
    return krvMain(commandLine.c_str());
}
