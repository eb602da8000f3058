#pragma once
#include <cstdint>
#include <string>
#include <vector>

class cConfigReader;

// The command line of the object viewer as arguments: a quoted argument runs
// to the next double quote (an unterminated one to the end of the text), any
// other to the next blank; blanks between arguments are skipped.
std::vector<std::string> splitObjectViewerArguments(const char* commandLine);

// A named frame range of a sprite, frames counted from 0.
struct tObjectViewerAnimation {
    uint16_t firstFrame;
    uint16_t lastFrame;
    std::string name;
};

// One sprite of an asset ini, checked against its texture.
struct tObjectViewerSprite {
    std::string name;
    int16_t width = 0;
    int16_t height = 0;
    float u = 0.0f;
    float v = 0.0f;
    float fps = 0.0f;
    uint16_t frames = 0;
    uint16_t framesPerLine = 0;
    std::vector<tObjectViewerAnimation> animations;
};

// The object list's index is 8-bit and 255 means none.
constexpr uint32_t MAX_OBJECT_VIEWER_OBJECTS = 255;
constexpr uint32_t MAX_OBJECT_VIEWER_ANIMATIONS = 255;

// The sprite of one block; false (with a warning, or silently for an
// animation block) when the block is none.
bool validateObjectViewerSprite(cConfigReader& reader, int32_t blockIndex, uint32_t textureWidth,
                                uint32_t textureHeight, tObjectViewerSprite& sprite);
// Every valid sprite of a loaded asset, in block order, at most
// MAX_OBJECT_VIEWER_OBJECTS of them.
std::vector<tObjectViewerSprite> readObjectViewerSprites(cConfigReader& reader, uint32_t textureWidth,
                                                         uint32_t textureHeight);
// The texture of an asset: its name with the text from the last '.' replaced
// by ".psd"; empty when the name holds no '.'.
std::string objectViewerTextureName(const std::string& assetName);
