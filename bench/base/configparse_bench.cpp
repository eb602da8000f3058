// Parse speed of the ini reader and the XML processor beside inih and
// pugixml, on a 2 MB ini file and a 15 MB XML file made here.
#include <benchmark/benchmark.h>
#include <ini.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>

#include "base/config/configreader.h"
#include "base/config/xmlprocessor.h"

namespace {

struct tFiles {
    std::string folder;
    std::string ini;
    std::string xml;
    size_t iniSize = 0;
    size_t xmlSize = 0;

    tFiles()
    {
        char pattern[] = "/tmp/korvane-bench-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        ini = folder + "/bench.ini";
        xml = folder + "/bench.xml";
        iniSize = writeIni(ini, 2u << 20);
        xmlSize = writeXml(xml, 15u << 20);
    }
    ~tFiles() { std::filesystem::remove_all(folder); }

    static size_t writeIni(const std::string& path, size_t target)
    {
        std::string text;
        char line[128];
        for (int block = 0; text.size() < target; ++block) {
            std::snprintf(line, sizeof(line), "[block%d]\n; settings of block %d\n", block, block);
            text += line;
            for (int key = 0; key < 20; ++key) {
                std::snprintf(line, sizeof(line), "key%d=%d.%03d\n", key, block, key);
                text += line;
            }
        }
        std::ofstream(path, std::ios::binary) << text;
        return text.size();
    }

    static size_t writeXml(const std::string& path, size_t target)
    {
        std::string text = "<?xml version=\"1.0\"?>\n<level>\n\t<instances>\n";
        char line[256];
        for (int i = 0; text.size() < target; ++i) {
            std::snprintf(line, sizeof(line),
                          "\t\t<instance name=\"object_%d\" model=\"models/tree%d.kmf\" x=\"%d.5\" y=\"2.25\" "
                          "z=\"%d.75\" visible=\"true\">note %d</instance>\n",
                          i, i % 17, i % 1000, i % 333, i);
            text += line;
        }
        text += "\t</instances>\n</level>\n";
        std::ofstream(path, std::ios::binary) << text;
        return text.size();
    }
};

const tFiles& files()
{
    static tFiles made;
    return made;
}

int countEntry(void* user, const char*, const char*, const char*)
{
    ++*static_cast<int*>(user);
    return 1;
}

void iniOurs(benchmark::State& state)
{
    const tFiles& f = files();
    for (auto _ : state) {
        cConfigReader reader;
        reader.load(f.ini.c_str(), false);
        benchmark::DoNotOptimize(reader.getNumBlocks());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.iniSize));
}

void iniInih(benchmark::State& state)
{
    const tFiles& f = files();
    for (auto _ : state) {
        int entries = 0;
        ini_parse(f.ini.c_str(), countEntry, &entries);
        benchmark::DoNotOptimize(entries);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.iniSize));
}

void xmlOurs(benchmark::State& state)
{
    const tFiles& f = files();
    for (auto _ : state) {
        cXmlProcessor xml;
        xml.parseFromFile(f.xml.c_str());
        benchmark::DoNotOptimize(xml.getRootNode());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.xmlSize));
}

void xmlPugixml(benchmark::State& state)
{
    const tFiles& f = files();
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_file(f.xml.c_str()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.xmlSize));
}

} // namespace

BENCHMARK(iniOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(iniInih)->Unit(benchmark::kMillisecond);
BENCHMARK(xmlOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(xmlPugixml)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
