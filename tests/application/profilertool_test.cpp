/*
 * Checks the converter that turns profiler lines of an engine log into a table. The fixture writes
 * a log text, runs the tool with its command line and reads the table back, so the exact output
 * counts, line ends included. One test produces its input with the real console logger, tying the
 * format that is written to the format that is read. The rest covers sorting, sums, damaged lines
 * and the exit codes of failed runs.
 */
#include "application/profilertool/profilertool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "kernel/consolelog.h"
#include "toolfixture.h"

namespace {

// Runs `body` with the engine's console logger as the global logger and the
// standard output going to `path`: the log a user gets with "korvane > log.txt".
bool logToFile(const std::string& path, const std::function<void()>& body)
{
    // Text still buffered from earlier output must leave before the descriptor is redirected, or
    // it would end up in the log file.
    std::fflush(stdout);
    // The duplicate keeps the real standard output reachable, so that it can be put back at the
    // end.
    const int saved = ::dup(STDOUT_FILENO);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (saved < 0 || file < 0 || ::dup2(file, STDOUT_FILENO) < 0) return false;
    ::close(file);
    // The logger in place is remembered because the tests' own log checks depend on it after this
    // function returns.
    ILog* previous = globalLog;
    {
        cConsoleLog console;
        globalLog = &console;
        console.setFormatFlags(0x82); // as the game application sets them
        body();
        // This has to happen before the closing brace: the console logger dies there, and the
        // global pointer would be left dangling.
        globalLog = previous;
    }
    // The logged text is flushed while the descriptor still leads to the file; after the switch
    // back it would appear on the real output.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    // True tells that the body ran with its output redirected. A false return means the body was
    // never called.
    return true;
}

} // namespace

class ProfilerTool : public ToolFixture {
protected:
    // Runs the converter on a log text; the table it wrote.
    std::string convert(const std::string& logText, int expectedCode = 0)
    {
        folder.write("log.txt", logText);
        cProfilerTool tool;
        EXPECT_EQ(runTool(tool, "korvane -log log.txt -out table.csv"), expectedCode) << log->all();
        return std::filesystem::exists(folder.file("table.csv")) ? readWholeFile(folder.file("table.csv")) : "<none>";
    }
};

// A measurement is a module, the DBG_PROFILER mark, a function, a start and a duration; the KERNEL
// line lacks the mark and is skipped. The last column is the duration divided by a million, so 7
// becomes 0.000007. With one entry the summary is 0.
TEST_F(ProfilerTool, ASingleMeasurement)
{
    std::string table = convert("KERNEL starting\nRENDER DBG_PROFILER cR::draw() 5 7\n");
    EXPECT_EQ(table,
              "Module;Function name;Start time;Duration;Duration(sec)\r\n"
              "RENDER;\"cR::draw()\";5;7;0.000007\r\n"
              "\"\"\r\n"
              "SUMMARY;;;0;0.000000\r\n"
              "\"\"\r\n"
              "RENDER;\"cR::draw()\";;7;0.000007\r\n");
    EXPECT_TRUE(log->contains("Data saved to: table.csv")) << log->all();
}

// The summary is the distance between the first and last start, 300 - 100 = 200, without the last
// duration. Sums are kept per module and function together: f in RENDER gives 20 + 10 = 30, apart
// from the 5 of the same name in BASE. They are listed in the order of first appearance after
// sorting. The blank inside "f(a, b)" must not end the name.
TEST_F(ProfilerTool, SortsByStartAndSumsEachModuleAndFunction)
{
    std::string table = convert("RENDER DBG_PROFILER f(a, b) 300 10\r\n"
                                "RENDER DBG_PROFILER f(a, b) 100 20\r\n"
                                "BASE DBG_PROFILER f(a, b) 200 5\r\n"
                                "RENDER DBG_PROFILER g() 100 1\r\n");
    EXPECT_EQ(table,
              "Module;Function name;Start time;Duration;Duration(sec)\r\n"
              // Equal starts keep the order of the log.
              "RENDER;\"f(a, b)\";100;20;0.000020\r\n"
              "RENDER;\"g()\";100;1;0.000001\r\n"
              "BASE;\"f(a, b)\";200;5;0.000005\r\n"
              "RENDER;\"f(a, b)\";300;10;0.000010\r\n"
              "\"\"\r\n"
              "SUMMARY;;;200;0.000200\r\n"
              "\"\"\r\n"
              "RENDER;\"f(a, b)\";;30;0.000030\r\n"
              "RENDER;\"g()\";;1;0.000001\r\n"
              "BASE;\"f(a, b)\";;5;0.000005\r\n");
}

// Should the logger's line format change, this test fails although those with handwritten logs
// still pass.
TEST_F(ProfilerTool, ReadsTheLinesTheEngineLoggerWrites)
{
    ASSERT_TRUE(logToFile(folder.file("log.txt"), [] {
        KLOG_MSG(MODULE_KERNEL, "cScheduler::run", "starting");
        // Method names as the engine passes them, bare and with a parameter list.
        KLOG_DBG(MODULE_RENDER, "cWin32DX9Render::bindTexture", DBG_PROFILER, "%llu %llu", 704422ull, 3603ull);
        KLOG_DBG(MODULE_BASE, "cLevel::loadAll()", DBG_PROFILER, "%llu %llu", 100ull, 20ull);
        KLOG_DBG(MODULE_BASE, "cLodDataContainer::load(name, flags)", DBG_PROFILER, "%llu %llu", 150ull, 5ull);
        // This message has the shape of a measurement, with two numbers at its end, but is logged
        // as an error and so must not enter the table. The memory line after it is a debug line of
        // another kind and is skipped too.
        KLOG_ERR(MODULE_RENDER, "cWin32DX9Render::bindTexture", "not a measurement 1 2");
        KLOG_DBG(MODULE_KERNEL, "cMemoryPool::pop", DBG_MEMORY, "Memorypool pop");
        KLOG_DBG(MODULE_RENDER, "cWin32DX9Render::bindTexture", DBG_PROFILER, "%llu %llu", 704500ull, 400ull);
    }));
    std::string logged = readWholeFile(folder.file("log.txt"));
    // Checked before the converter runs, so that a changed log format is told apart from a fault
    // in reading it.
    ASSERT_NE(logged.find("RENDER DBG_PROFILER cWin32DX9Render::bindTexture 704422 3603\n"), std::string::npos)
        << logged;

    cProfilerTool tool;
    ASSERT_EQ(runTool(tool, "korvane -log log.txt -out table.csv"), 0) << log->all();
    EXPECT_FALSE(log->contains("Invalid profiler entry")) << log->all();
    // The two bindTexture calls add up to 3603 + 400 = 4003, and the summary is 704500 - 100 =
    // 704400.
    EXPECT_EQ(readWholeFile(folder.file("table.csv")),
              "Module;Function name;Start time;Duration;Duration(sec)\r\n"
              "BASE;\"cLevel::loadAll()\";100;20;0.000020\r\n"
              "BASE;\"cLodDataContainer::load(name, flags)\";150;5;0.000005\r\n"
              "RENDER;\"cWin32DX9Render::bindTexture\";704422;3603;0.003603\r\n"
              "RENDER;\"cWin32DX9Render::bindTexture\";704500;400;0.000400\r\n"
              "\"\"\r\n"
              "SUMMARY;;;704400;0.704400\r\n"
              "\"\"\r\n"
              "BASE;\"cLevel::loadAll()\";;20;0.000020\r\n"
              "BASE;\"cLodDataContainer::load(name, flags)\";;5;0.000005\r\n"
              "RENDER;\"cWin32DX9Render::bindTexture\";;4003;0.004003\r\n");
}

// Six lines go in and six are reported. That includes the two whose names are too long, although
// their times are read correctly; a report does not mean that the entry is dropped.
TEST_F(ProfilerTool, MalformedLinesAreReportedAndKept)
{
    const std::string longModule(40, 'M');
    // With its brackets the name has 303 characters. 255 are kept, the "g(" and 253 letters, which
    // loses the closing bracket.
    const std::string longFunction = "g(" + std::string(300, 'a') + ")";
    std::string table = convert("RENDER DBG_PROFILER bare\n"
                                "RENDER DBG_PROFILER f()\n"
                                "RENDER DBG_PROFILER h() 4\n" +
                                longModule + " DBG_PROFILER k() 9 1\n" + "RENDER DBG_PROFILER " + longFunction +
                                " 3 2\n" + "RENDER DBG_PROFILER e()");
    EXPECT_EQ(log->count("Invalid profiler entry in line:"), 6u) << log->all();
    // A long function is cut to its field; a ')' at the very end reads nothing past it.
    EXPECT_NE(table.find("RENDER;\"g(" + std::string(253, 'a') + "\";3;2;"), std::string::npos) << table;
    // This entry comes from the last line, which has neither numbers nor a line end.
    EXPECT_NE(table.find("RENDER;\"e()\";0;0;"), std::string::npos) << table;
    // The entries stay, with what could be read; a long module is cut to its field.
    EXPECT_NE(table.find("RENDER;\"bare\";0;0;"), std::string::npos) << table;
    EXPECT_NE(table.find("RENDER;\"f()\";0;0;"), std::string::npos) << table;
    // A value read before the line breaks off is kept: the start is 4, and just the missing
    // duration becomes 0.
    EXPECT_NE(table.find("RENDER;\"h()\";4;0;"), std::string::npos) << table;
    EXPECT_NE(table.find(std::string(31, 'M') + ";\"k()\";9;1;"), std::string::npos) << table;
}

// Nothing to list is not an error: the run returns 0, the helper's default, and still writes the
// heading and a summary of 0.
TEST_F(ProfilerTool, ALogWithoutMeasurements)
{
    std::string table = convert("KERNEL nothing measured\n");
    EXPECT_EQ(table,
              "Module;Function name;Start time;Duration;Duration(sec)\r\n"
              "\"\"\r\n"
              "SUMMARY;;;0;0.000000\r\n"
              "\"\"\r\n");
}

// The blocks share one folder. The log written in the second block is also the input of the third,
// so their order matters.
TEST_F(ProfilerTool, FailuresEndTheRunWithAnErrorCode)
{
    {
        // No log: the default name "log.txt" does not exist either.
        cProfilerTool tool;
        EXPECT_EQ(runTool(tool, "korvane -out table.csv"), 1);
        EXPECT_TRUE(log->contains("File not found: log.txt")) << log->all();
    }
    {
        folder.write("log.txt", "RENDER DBG_PROFILER f() 1 1\n");
        cProfilerTool tool;
        // The missing folder is not created for the output; the run fails instead.
        EXPECT_EQ(runTool(tool, "korvane -log log.txt -out nofolder/table.csv"), 1);
        EXPECT_TRUE(log->contains("Failed to save data to file: nofolder/table.csv")) << log->all();
    }
    {
        // Without "-out" the timeline opens, which needs a window.
        cProfilerTool tool;
        EXPECT_EQ(runTool(tool, "korvane -log log.txt"), 1);
        // The log is read before the timeline is tried, so the entry is there although the run
        // failed. The entries are reached through static members, not through this tool object.
        EXPECT_EQ(cProfilerTool::getNumProfilerEntries(), 1u);
        EXPECT_EQ(cProfilerTool::getProfilerEntries()[0].start, 1u);
    }
}
