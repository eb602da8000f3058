#include "output.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace datagen {

cOutput::cOutput(std::string rootFolder) : root(std::move(rootFolder)) {}

bool cOutput::write(const std::string& path, const std::string& plain)
{
    // Pictures go out run-length encoded: the flat and transparent areas of
    // fonts, captions and menu sheets make up most of the data's size.
    const bool picture = path.size() > 4 && path.compare(path.size() - 4, 4, ".tga") == 0;
    const std::string bytes = picture ? runLengthTga(plain) : plain;
    const std::filesystem::path target = std::filesystem::path(root) / path;
    // Two parts may share a file (a model both castle games' sets use): the
    // same bytes are one file, different bytes a fault of the generator.
    const size_t hash = std::hash<std::string>{}(bytes);
    if (auto made = madeHashes.find(path); made != madeHashes.end()) {
        if (made->second == hash) return true;
        std::fprintf(stderr, "datagen: %s is made twice with different bytes\n", path.c_str());
        ++failures;
        return false;
    }
    madeHashes.emplace(path, hash);
    written.push_back(path);
    {
        std::ifstream old(target, std::ios::binary);
        if (old) {
            const std::string present((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
            if (present == bytes) return true;
        }
    }
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    // Written beside the target and renamed over it, so a reader never sees
    // half a file.
    const std::filesystem::path temporary = target.string() + ".part";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "datagen: cannot write %s\n", temporary.string().c_str());
        ++failures;
        return false;
    }
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::fprintf(stderr, "datagen: cannot write %s: %s\n", target.string().c_str(), error.message().c_str());
        ++failures;
        return false;
    }
    ++nChanged;
    return true;
}

std::string number(double value)
{
    if (!std::isfinite(value)) value = 0.0;
    char text[64];
    std::snprintf(text, sizeof(text), "%.4f", value);
    std::string out = text;
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
    if (out == "-0" || out.empty()) return std::string(1, '0');
    return out;
}

std::string quadMeshKmf(const std::string& script, const std::string& material, const double corners[4][2],
                        const double uv[4][2])
{
    std::string out = "<?xml version=\"1.0\"?>\n<object version=\"1.0\">\n";
    if (!script.empty()) out += "\t<script name=\"" + script + "\" />\n";
    out += "\t<material id=\"0\" name=\"" + material + "\" />\n\t<mesh>\n\t\t<vertices>\n";
    for (int i = 0; i < 4; ++i) {
        out += "\t\t\t<vertex id=\"" + std::to_string(i) + "\">\n";
        out += "\t\t\t\t<position x=\"" + number(corners[i][0]) + "\" y=\"" + number(corners[i][1]) + "\" z=\"0\" />\n";
        out += "\t\t\t\t<normal x=\"0\" y=\"0\" z=\"-1\" />\n\t\t\t</vertex>\n";
    }
    out += "\t\t</vertices>\n\t\t<polygons>\n";
    const int triangles[2][3] = {{0, 1, 2}, {2, 1, 3}};
    for (const auto& t : triangles) {
        out += "\t\t\t<triangle materialid=\"0\">\n";
        for (int k : t)
            out += "\t\t\t\t<index id=\"" + std::to_string(k) + "\">\n\t\t\t\t\t<uv id=\"1\" u=\"" + number(uv[k][0]) +
                   "\" v=\"" + number(uv[k][1]) + "\" />\n\t\t\t\t</index>\n";
        out += "\t\t\t</triangle>\n";
    }
    return out + "\t\t</polygons>\n\t</mesh>\n";
}

std::string runLengthTga(const std::string& tga)
{
    if (tga.size() < 18 || tga[0] != 0 || tga[1] != 0 || tga[2] != 2) return tga;
    const size_t width = size_t(uint8_t(tga[12])) | size_t(uint8_t(tga[13])) << 8;
    const size_t height = size_t(uint8_t(tga[14])) | size_t(uint8_t(tga[15])) << 8;
    const size_t bpp = uint8_t(tga[16]) / 8;
    if ((bpp != 3 && bpp != 4) || tga.size() != 18 + width * height * bpp) return tga;
    std::string out = tga.substr(0, 18);
    out[2] = 10;
    out.reserve(tga.size() / 2);
    const char* pixels = tga.data() + 18;
    auto same = [&](size_t a, size_t b) { return std::memcmp(pixels + a * bpp, pixels + b * bpp, bpp) == 0; };
    // Packets stay inside a row, as readers of the format expect.
    for (size_t y = 0; y < height; ++y) {
        const size_t rowStart = y * width, rowEnd = rowStart + width;
        size_t at = rowStart;
        while (at < rowEnd) {
            size_t run = 1;
            while (at + run < rowEnd && run < 128 && same(at, at + run)) ++run;
            if (run > 1) {
                out.push_back(char(0x80 | (run - 1)));
                out.append(pixels + at * bpp, bpp);
                at += run;
                continue;
            }
            // A raw packet ends where a run of two or more begins.
            size_t count = 1;
            while (at + count < rowEnd && count < 128 && !(at + count + 1 < rowEnd && same(at + count, at + count + 1)))
                ++count;
            out.push_back(char(count - 1));
            out.append(pixels + at * bpp, count * bpp);
            at += count;
        }
    }
    return out.size() < tga.size() ? out : tga;
}

std::string tgaHeader(int width, int height, bool alpha)
{
    std::string out;
    auto u8 = [&](int v) { out.push_back(char(uint8_t(v))); };
    auto u16 = [&](int v) { u8(v & 0xFF), u8(v >> 8); };
    u8(0), u8(0), u8(2);   // no id, no colour map, uncompressed true colour
    u16(0), u16(0), u8(0); // colour map fields
    u16(0), u16(0), u16(width), u16(height);
    u8(alpha ? 32 : 24), u8(alpha ? 0x28 : 0x20); // first row at the top, alpha bits
    return out;
}

} // namespace datagen
