/*
 * Keeps a copy of the command line and can run the program again in the same process. The stored
 * arguments pass through makeRestartArguments, which works on a copy, and then to restartProcess.
 */
#include "platform/os/process.h"

#include <cstring>
#include <unistd.h>

#ifdef KORVANE_COVERAGE
// libgcov's: writes the counts gathered so far, which an exec would drop.
extern "C" void __gcov_dump(void);
#endif

namespace platform {

namespace {

std::vector<std::string>& remembered()
{
    static std::vector<std::string> arguments;
    return arguments;
}

} // namespace

void rememberProcessArguments(int argc, const char* const* argv)
{
    remembered().clear();
    for (int i = 0; argv && i < argc; ++i)
        if (argv[i]) remembered().emplace_back(argv[i]);
}

const std::vector<std::string>& getProcessArguments()
{
    return remembered();
}

std::vector<std::string> makeRestartArguments(const std::vector<std::string>& original, const char* extra)
{
    std::vector<std::string> arguments = original;
    if (!extra || !*extra) return arguments;
    const char* equals = std::strchr(extra, '=');
    // The "=" belongs to the prefix: "-lang=de" looks for "-lang=" and replaces "-lang=en", but
    // leaves "-language=en" alone. The search starts at index 1, because index 0 is the program's
    // name.
    const std::string prefix = equals ? std::string(extra, size_t(equals - extra) + 1) : std::string(extra);
    for (size_t i = 1; i < arguments.size(); ++i)
        if (arguments[i].compare(0, prefix.size(), prefix) == 0) {
            arguments[i] = extra;
            return arguments;
        }
    arguments.emplace_back(extra);
    return arguments;
}

bool restartProcess(const std::vector<std::string>& arguments)
{
    if (arguments.empty()) return false;
    std::vector<char*> argv;
    // These pointers lead into `arguments`, which must stay unchanged until execv has copied the
    // strings. execv also needs the null that ends the list.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
#ifdef KORVANE_COVERAGE
    __gcov_dump();
#endif
    // Our own executable, whatever name or folder it was started by.
    ::execv("/proc/self/exe", argv.data());
    return false;
}

} // namespace platform
