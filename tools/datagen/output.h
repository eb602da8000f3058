#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace datagen {

// The generated files of one run under one data folder. A file whose bytes
// are already on disk is left alone, so its time stamp (which the level
// loader compares with its caches) and any program reading it are untouched.
class cOutput {
public:
    explicit cOutput(std::string root);

    // Writes `bytes` to `<root>/<path>`, making folders as needed; false (and
    // a message on stderr) when the file cannot be written. An uncompressed
    // ".tga" is stored run-length encoded.
    bool write(const std::string& path, const std::string& bytes);

    const std::vector<std::string>& files() const { return written; }
    uint32_t changedCount() const { return nChanged; }
    bool ok() const { return failures == 0; }
    const std::string& rootFolder() const { return root; }

private:
    std::string root;
    std::vector<std::string> written;
    std::unordered_map<std::string, size_t> madeHashes;
    uint32_t nChanged = 0;
    uint32_t failures = 0;
};

// Numbers as the engine's text readers take them: C locale, at most four
// decimals, no trailing zeros, never "-0".
std::string number(double value);

// A model of one textured quad in the x-y plane, facing the castle camera
// (its normal -z): the corners lower left, lower right, upper left, upper
// right, each with its place on the texture, and the script when not empty.
// The text runs to the end of the mesh; the caller adds the animations it
// has and closes the object.
std::string quadMeshKmf(const std::string& script, const std::string& material, const double corners[4][2],
                        const double uv[4][2]);

// The 18-byte header of an uncompressed true-colour TGA whose first row is
// the top: 24 bits a pixel (blue, green, red), or 32 with alpha.
std::string tgaHeader(int width, int height, bool alpha);

// The same picture as a run-length encoded TGA (type 10), or `tga` itself
// when it is not an uncompressed true-colour one or would not get smaller.
std::string runLengthTga(const std::string& tga);

} // namespace datagen
