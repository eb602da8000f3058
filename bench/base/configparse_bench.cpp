// Parse speed of the ini reader and the XML processor beside inih and
// pugixml, each pair in turn on the same file made here: a settings-sized ini
// file (about 145 KB), a 2 MB ini file, and a level-like XML file of about
// 4 MB. Both sides read the file from the page cache.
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
#include "bench/peerrun.h"

namespace {

struct tFiles {
    std::string folder;
    std::string settings;
    std::string ini;
    std::string xml;
    size_t settingsSize = 0;
    size_t iniSize = 0;
    size_t xmlSize = 0;

    tFiles()
    {
        // mkdtemp() writes the chosen name over the six X's in place, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/korvane-bench-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        settings = folder + "/settings.ini";
        ini = folder + "/bench.ini";
        xml = folder + "/level.xml";
        // Each size kept is the length really written, not the target asked for: the writers stop
        // after the first whole block that reaches the target. The speeds are worked out from
        // these lengths, so they count the bytes in the file.
        settingsSize = writeSettings(settings, 145u << 10);
        iniSize = writeIni(ini, 2u << 20);
        xmlSize = writeLevel(xml, 3900u << 10);
    }
    ~tFiles() { std::filesystem::remove_all(folder); }

    // The stream is a temporary, so it is flushed and closed at the end of its statement, before
    // any reader opens the path. Binary mode keeps the newlines as they are, so the text's length
    // is also the file's.
    static size_t save(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
        return text.size();
    }

    // Blocks of named settings with blanks around "=", comments and blank
    // lines, as the game's option and level files have them.
    static size_t writeSettings(const std::string& path, size_t target)
    {
        // The key loop below runs to a literal 14, the length of this table. Adding or removing a
        // name means changing both.
        static const char* const keys[] = {"fog_color_r", "fog_color_g", "fog_color_b", "sky_fog_start",
                                           "sky_fog_height", "bloom_factor", "bloom_min", "shadowHardness",
                                           "sun_posX", "sun_posY", "sun_posZ", "texture", "model", "scale"};
        std::string text = "// settings made for the benchmark\n";
        char line[160];
        // The size is checked only between blocks, so the file ends on a complete one and passes
        // the target by less than a block.
        for (int block = 0; text.size() < target; ++block) {
            std::snprintf(line, sizeof(line), "\n[section_%d]\n# block %d\n", block, block);
            text += line;
            for (int key = 0; key < 14; ++key) {
                // Block 100 with key 3 gives "sky_fog_start = 3.21": 100 % 97 is 3 and 3 * 7 is
                // 21. The last key gives 13 * 7 = 91, so the fraction stays at two digits.
                std::snprintf(line, sizeof(line), "%s = %d.%02d\n", keys[key], block % 97, key * 7);
                text += line;
            }
        }
        return save(path, text);
    }

    // The compact form, with no blanks around "=" and ";" for comments. Key names repeat from
    // block to block, but block names do not, so no section is met twice.
    static size_t writeIni(const std::string& path, size_t target)
    {
        std::string text;
        char line[128];
        for (int block = 0; text.size() < target; ++block) {
            std::snprintf(line, sizeof(line), "[block%d]\n; settings of block %d\n", block, block);
            text += line;
            for (int key = 0; key < 20; ++key) {
                // Block 12, key 5 becomes "key5=12.005".
                std::snprintf(line, sizeof(line), "key%d=%d.%03d\n", key, block, key);
                text += line;
            }
        }
        return save(path, text);
    }

    // Sectors of placed objects, each with attributes, a transform and a
    // material with text, and a comment per sector. Values are quoted, as
    // the peer reads no other kind.
    static size_t writeLevel(const std::string& path, size_t target)
    {
        std::string text = "<?xml version=\"1.0\"?>\n<level name=\"bench\" version=\"3\">\n";
        char line[512];
        for (int sector = 0; text.size() < target; ++sector) {
            std::snprintf(line, sizeof(line), "\t<sector id=\"%d\" visible=\"true\">\n\t\t<!-- sector %d -->\n", sector,
                          sector);
            text += line;
            for (int i = 0; i < 10; ++i) {
                // A running number over all sectors, so object names are unique while the
                // remainders make models, materials and places repeat. Sector 4, object 2 is n =
                // 42: tree8, lod 0, mass 42.5, position 42.5 / 42.75, bark_0. The longest object
                // text has to fit in the 512 bytes of the line, since snprintf would cut it and
                // leave broken XML.
                int n = sector * 10 + i;
                std::snprintf(line, sizeof(line),
                              "\t\t<object name=\"object_%d\" model=\"models/tree%d.kmf\" lod=\"%d\" shadow=\"true\" "
                              "mass=\"%d.5\" group=\"static\">\n"
                              "\t\t\t<position x=\"%d.5\" y=\"2.25\" z=\"%d.75\" />\n"
                              "\t\t\t<rotation x=\"0.0\" y=\"%d.125\" z=\"0.0\" />\n"
                              "\t\t\t<material name=\"bark_%d\">textures/bark%d.dds</material>\n"
                              "\t\t</object>\n",
                              n, n % 17, n % 3, n % 50, n % 1000, n % 333, n % 360, n % 7, n % 7);
                text += line;
            }
            text += "\t</sector>\n";
        }
        // The root is closed after the loop, so the document is well formed at whatever sector the
        // target was reached.
        text += "</level>\n";
        return save(path, text);
    }
};

// The files are made on the first call and shared by all three benchmarks. They ask for them
// before they start alternating, so the writing is not timed.
const tFiles& files()
{
    static tFiles made;
    return made;
}

// inih hands over each name and value here. The non-zero result tells it the entry was accepted;
// zero would count as an error on that line.
int countEntry(void* user, const char*, const char*, const char*)
{
    ++*static_cast<int*>(user);
    return 1;
}

double readIni(const std::string& path)
{
    double start = peerrun::now();
    cConfigReader reader;
    reader.load(path.c_str(), false);
    // Using the result keeps the optimizer from dropping the load. The elapsed time is taken
    // before the reader is destroyed, so its teardown is not part of the figure.
    benchmark::DoNotOptimize(reader.getNumBlocks());
    return peerrun::now() - start;
}

// inih builds no table of its own, so the peer's time is reading, splitting and one counter
// increment per entry.
double readIniWithInih(const std::string& path)
{
    double start = peerrun::now();
    int entries = 0;
    ini_parse(path.c_str(), countEntry, &entries);
    benchmark::DoNotOptimize(entries);
    return peerrun::now() - start;
}

void iniFile(benchmark::State& state, const std::string& name, const std::string& path, size_t size)
{
    peerrun::alternate(
        state, name, "MB/s", true, [&] { return readIni(path); }, [&] { return readIniWithInih(path); },
        [&](double seconds) { return double(size) / seconds / 1e6; });
}

void iniSettings(benchmark::State& state)
{
    iniFile(state, "ini parse, settings file " + std::to_string(files().settingsSize >> 10) + " KB",
            files().settings, files().settingsSize);
}

void iniLarge(benchmark::State& state)
{
    iniFile(state, "ini parse, " + std::to_string(files().iniSize >> 10) + " KB", files().ini, files().iniSize);
}

void xmlLevel(benchmark::State& state)
{
    const tFiles& f = files();
    peerrun::alternate(
        state, "XML parse, level-like " + std::to_string(f.xmlSize >> 10) + " KB", "MB/s", true,
        [&] {
            double start = peerrun::now();
            {
                // The inner braces end the document's life before the clock is read again, so
                // freeing the tree is timed along with building it. The pugixml side is scoped the
                // same way, which keeps the two comparable.
                cXmlProcessor xml;
                // A failed read marks the run as an error, so that the short time of a parse that
                // did not happen is not taken for a speed.
                if (!xml.parseFromFile(f.xml.c_str())) state.SkipWithError("the engine did not read the file");
                benchmark::DoNotOptimize(xml.getRootNode());
            }
            return peerrun::now() - start;
        },
        [&] {
            double start = peerrun::now();
            {
                pugi::xml_document document;
                if (!document.load_file(f.xml.c_str())) state.SkipWithError("pugixml did not read the file");
                benchmark::DoNotOptimize(document.first_child());
            }
            return peerrun::now() - start;
        },
        [&](double seconds) { return double(f.xmlSize) / seconds / 1e6; });
}

} // namespace

// The iteration counts are fixed and fall as the files grow. Manual time makes the library report
// the seconds handed to it, not the wall time of the whole loop.
BENCHMARK(iniSettings)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(iniLarge)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(xmlLevel)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
PEERRUN_MAIN("engine", "peer")
