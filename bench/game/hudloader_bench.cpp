// Parse speed of the racing HUD's line reader ("hud.xml") beside pugixml on
// the same document: the sample HUD's elements repeated into a file of about
// 200 KB (the reader's tables hold 255 labels, so the copies beyond them are
// read and dropped, as a too-long file would be). pugixml reads the same
// document with its bare numbers quoted, which its XML needs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <pugixml.hpp>
#include <regex>
#include <sstream>
#include <string>

#include "bench/peerrun.h"
#include "game/brevoldtrack/hud/brevoldtrackhudloader.h"
#include "implementation/kernel/log.h"

namespace {

struct tDocuments {
    std::string hud;
    std::string xml;

    tDocuments()
    {
        std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/data/hud.xml");
        std::stringstream whole;
        whole << in.rdbuf();
        const std::string text = whole.str();
        const size_t bodyStart = text.find('\n', text.find("<hud ")) + 1;
        const size_t bodyEnd = text.find("</hud>");
        const std::string head = text.substr(0, bodyStart), body = text.substr(bodyStart, bodyEnd - bodyStart);
        hud = head;
        while (hud.size() < (200u << 10)) hud += body;
        hud += "</hud>\n";
        xml = std::regex_replace(hud, std::regex("=(-?[0-9][0-9.]*)"), "=\"$1\"");
    }
};

const tDocuments& documents()
{
    static tDocuments d;
    return d;
}

// The count asserts of the too-long copies are the reader's business here, not the benchmark's.
class cQuietLog : public ILog {
protected:
    void beginLine(uint32_t) override {}
    void writePiece(const char*, uint32_t) override {}
    void endLine(uint32_t) override {}
};

void hudDescription(benchmark::State& state)
{
    const tDocuments& d = documents();
    cQuietLog quiet;
    ILog* previous = globalLog;
    globalLog = &quiet;
    peerrun::alternate(
        state, "hud.xml parse, " + std::to_string(d.hud.size() >> 10) + " KB", "MB/s", true,
        [&] {
            double start = peerrun::now();
            {
                cBrevoldTrackHudLoader loader;
                if (!loader.parse(d.hud.data(), d.hud.size())) state.SkipWithError("the reader did not read it");
                benchmark::DoNotOptimize(loader.getNLabel());
            }
            return peerrun::now() - start;
        },
        [&] {
            double start = peerrun::now();
            {
                pugi::xml_document document;
                if (!document.load_buffer(d.xml.data(), d.xml.size())) state.SkipWithError("pugixml did not read it");
                benchmark::DoNotOptimize(document.first_child());
            }
            return peerrun::now() - start;
        },
        [&](double seconds) { return double(d.hud.size()) / seconds / 1e6; });
    globalLog = previous;
}

} // namespace

BENCHMARK(hudDescription)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
PEERRUN_MAIN("engine", "pugixml")
