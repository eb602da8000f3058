// Packages an executable: copies it and appends the data block that names its
// entries ("name=value" arguments), so the program starts what the block says.
//
// Block layout, all integers 32-bit little-endian, offsets from the file start:
//   directory: per entry {offset, size, name with its NUL}
//   the entries' data, back to back, without terminators
//   total block size (directory + data + this field + magic), then "KRVA"
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/os/bytecodec.h"

namespace {

void putU32(std::vector<char>& out, uint32_t value)
{
    uint8_t bytes[4];
    storeLE32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: krvpack <program> <output> name=value...\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "krvpack: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<char> program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    struct tEntry {
        std::string name, value;
    };
    std::vector<tEntry> entries;
    for (int i = 3; i < argc; ++i) {
        const char* equals = std::strchr(argv[i], '=');
        if (!equals || equals == argv[i] || equals - argv[i] > 63) {
            std::cerr << "krvpack: bad entry " << argv[i] << " (name=value, name of 1-63 characters)\n";
            return 2;
        }
        entries.push_back({std::string(argv[i], size_t(equals - argv[i])), std::string(equals + 1)});
    }

    size_t directorySize = 0;
    for (const tEntry& entry : entries) directorySize += 8 + entry.name.size() + 1;
    size_t dataOffset = program.size() + directorySize;

    std::vector<char> block;
    for (const tEntry& entry : entries) {
        putU32(block, uint32_t(dataOffset));
        putU32(block, uint32_t(entry.value.size()));
        block.insert(block.end(), entry.name.begin(), entry.name.end());
        block.push_back('\0');
        dataOffset += entry.value.size();
    }
    for (const tEntry& entry : entries) block.insert(block.end(), entry.value.begin(), entry.value.end());
    putU32(block, uint32_t(block.size() + 8));
    block.insert(block.end(), {'K', 'R', 'V', 'A'});

    std::string temporary = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(program.data(), std::streamsize(program.size()));
        out.write(block.data(), std::streamsize(block.size()));
        if (!out.flush()) {
            std::cerr << "krvpack: cannot write " << temporary << "\n";
            return 1;
        }
    }
    ::chmod(temporary.c_str(), 0755);
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::cerr << "krvpack: cannot rename to " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
