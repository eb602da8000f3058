/*
 * Splits the viewer's command line and turns the blocks of an asset ini into checked sprites. A
 * block whose name holds no ':' describes a sprite, and blocks named "<sprite>:<animation>" are
 * gathered by the sprite they name, wherever they stand in the file. A bad sprite or animation
 * block is logged and left out while the rest of the asset still loads. The limits tested here are
 * what make the later casts to 16-bit fields lossless.
 */
#include "application/objectviewer/objectviewerasset.h"

#include <cstdio>
#include <cstring>

#include "base/config/configreader.h"
#include "implementation/kernel/log.h"

namespace {

// The largest count that the sprite's uint16_t frame fields can hold.
constexpr uint32_t MAX_FRAMES = 65535;
constexpr uint32_t MAX_FRAMES_PER_LINE = 255;
constexpr const char* DEFAULT_ANIMATION = "(default)";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One "<sprite>:<animation>" block; false (with a warning) when it is not usable.
bool readAnimation(IConfigurationBlock& block, const char* animationName, uint32_t frames,
                   tObjectViewerAnimation& animation)
{
    // Frames are counted from 1 in the ini and from 0 in the result. With 8 frames, firstFrame may
    // be 1 to 7 and lastFrame from firstFrame + 1 to 8, so a block names at least two frames; 1
    // and 8 are stored as 0 and 7.
    static const char* method = "cObjectViewerScript::validateObject";
    const char* blockName = block.getName();
    const char* first = block.getValue("firstFrame");
    if (!first) {
        KLOG_WRN(MODULE_APPLICATION, method, "firstFrame missing from %s", blockName);
        return false;
    }
    int firstFrame = 0;
    if (std::sscanf(first, "%d", &firstFrame) != 1) {
        KLOG_WRN(MODULE_APPLICATION, method, "Cannot read firstFrame from: %s", blockName);
        return false;
    }
    // For a sprite without frames this rejects every value, so a still sprite gets no animations.
    if (firstFrame < 1 || uint32_t(firstFrame) >= frames) {
        KLOG_WRN(MODULE_APPLICATION, method, "Invalid firstFrame value: %d", firstFrame);
        return false;
    }
    const char* last = block.getValue("lastFrame");
    if (!last) {
        KLOG_WRN(MODULE_APPLICATION, method, "lastFrame missing from %s", blockName);
        return false;
    }
    int lastFrame = 0;
    if (std::sscanf(last, "%d", &lastFrame) != 1) {
        KLOG_WRN(MODULE_APPLICATION, method, "Cannot read lastFrame from: %s", blockName);
        return false;
    }
    if (lastFrame <= firstFrame || uint32_t(lastFrame) > frames) {
        KLOG_WRN(MODULE_APPLICATION, method, "Invalid lastFrame value: %d", lastFrame);
        return false;
    }
    // Both values are at most the frame count, which the caller has limited to 65535, so the casts
    // lose nothing.
    animation.firstFrame = uint16_t(firstFrame - 1);
    animation.lastFrame = uint16_t(lastFrame - 1);
    // A block named "ship:" has an empty animation name and gets the default one.
    animation.name = *animationName ? animationName : DEFAULT_ANIMATION;
    return true;
}

// An unsigned count of a key; false (with the warning) when it does not read.
bool readCount(const char* text, const char* message, uint32_t& value)
{
    // A missing key is no error: the value keeps what the caller put there, which is 0. The
    // message must hold one %s, which receives the text.
    if (!text) return true;
    if (std::sscanf(text, "%u", &value) == 1) return true;
    KLOG_WRN(MODULE_APPLICATION, "cObjectViewerScript::validateObject", message, text);
    return false;
}

} // namespace

// A quote counts only at the start of an argument: 'a"b c' splits into 'a"b' and 'c'. An empty
// pair of quotes gives an empty argument, and a null command line gives none.
std::vector<std::string> splitObjectViewerArguments(const char* commandLine)
{
    std::vector<std::string> arguments;
    const char* p = commandLine ? commandLine : "";
    while (*p) {
        while (isBlank(*p)) ++p;
        // Trailing blanks end here, before an empty argument could be added.
        if (!*p) break;
        const char* end;
        if (*p == '"') {
            ++p;
            end = std::strchr(p, '"');
            if (!end) {
                KLOG_WRN(MODULE_APPLICATION, "cObjectViewer::splitArguments",
                         "Unterminated quote in the command line: %s", p - 1);
                end = p + std::strlen(p);
            }
            arguments.emplace_back(p, size_t(end - p));
            // Steps over the closing quote. After an unterminated one it stays on the terminator,
            // which ends the loop.
            p = *end ? end + 1 : end;
        } else {
            end = p;
            while (*end && !isBlank(*end)) ++end;
            arguments.emplace_back(p, size_t(end - p));
            p = end;
        }
    }
    return arguments;
}

std::string objectViewerTextureName(const std::string& assetName)
{
    const size_t dot = assetName.rfind('.');
    return dot == std::string::npos ? std::string() : assetName.substr(0, dot) + ".psd";
}

// The output is written only after the block's own keys have passed, so a false result leaves it
// untouched. Faulty animation blocks do not make the sprite fail.
bool validateObjectViewerSprite(cConfigReader& reader, int32_t blockIndex, uint32_t textureWidth,
                                uint32_t textureHeight, tObjectViewerSprite& sprite)
{
    static const char* method = "cObjectViewerScript::validateObject";
    IConfigurationBlock* block = reader.getBlockByIndex(blockIndex);
    if (!KCHECK(MODULE_APPLICATION, method, block != NULL) || !block) return false;
    const char* name = block->getName();
    // Animation blocks leave without a warning, because their sprite picks them up in the loop
    // below.
    if (name && std::strchr(name, ':')) return false;
    if (!name || !*name) {
        KLOG_WRN(MODULE_APPLICATION, method, "Object has no name!");
        return false;
    }
    const char* size = block->getValue("size");
    if (!size) {
        KLOG_WRN(MODULE_APPLICATION, method, "Object has no size!");
        return false;
    }
    int width = 0, height = 0;
    // "64x32" reads as 64 and 32. The range tests keep the casts to int16_t from changing the
    // value.
    if (std::sscanf(size, "%dx%d", &width, &height) != 2 || width < INT16_MIN || width > INT16_MAX ||
        height < INT16_MIN || height > INT16_MAX) {
        KLOG_WRN(MODULE_APPLICATION, method, "Cannot read size from string: %s", size);
        return false;
    }
    unsigned startX = 0, startY = 0;
    // The key is optional and defaults to 0, 0. The tab in the format matches any run of blanks,
    // so spaces work too.
    if (const char* start = block->getValue("start"); start && std::sscanf(start, "%u\t%u", &startX, &startY) != 2) {
        KLOG_WRN(MODULE_APPLICATION, method, "Cannot read uv from string: %s", start);
        return false;
    }
    if (startX > textureWidth || startY > textureHeight) {
        KLOG_WRN(MODULE_APPLICATION, method, "UV must be inside the dimensions of the texture.");
        return false;
    }
    uint32_t frames = 0, framesPerLine = 0;
    if (!readCount(block->getValue("frames"), "Cannot read number of frames from string: %s", frames)) return false;
    if (frames > MAX_FRAMES) {
        KLOG_WRN(MODULE_APPLICATION, method, "Number of frames limit exceeded: 65535");
        return false;
    }
    if (!readCount(block->getValue("framesPerLine"), "Cannot read number of frames from string: %s", framesPerLine))
        return false;
    if (framesPerLine > MAX_FRAMES_PER_LINE) {
        KLOG_WRN(MODULE_APPLICATION, method, "Number of frames per line limit exceeded: 255");
        return false;
    }
    float fps = 0.0f;
    if (const char* text = block->getValue("fps"); text && std::sscanf(text, "%f", &fps) != 1) {
        KLOG_WRN(MODULE_APPLICATION, method, "Cannot read fps from string: %s", text);
        return false;
    }
    // A still sprite has all three values at 0; an animated one needs them all. 8 frames with 4
    // per line at 12 fps pass, while 8 frames with no fps, or with 10 per line, fail.
    const bool consistent =
        frames == 0 ? framesPerLine == 0 && fps == 0.0f : framesPerLine > 0 && frames >= framesPerLine && fps > 0.0f;
    if (!consistent) {
        KLOG_WRN(MODULE_APPLICATION, method,
                 "Some of the animation parameters are missing or they are not consistent. (nFrames: %u\tnFrames/line: "
                 "%u\tfps: %f)",
                 frames, framesPerLine, double(fps));
        return false;
    }

    // The reset drops animations left in a sprite that the caller reuses.
    sprite = tObjectViewerSprite();
    sprite.name = name;
    sprite.width = int16_t(width);
    sprite.height = int16_t(height);
    // Pixels become texture fractions: a start of 64 in a texture 256 wide gives 0.25. The test
    // for 0 avoids a division by zero.
    sprite.u = textureWidth ? float(startX) / float(textureWidth) : 0.0f;
    sprite.v = textureHeight ? float(startY) / float(textureHeight) : 0.0f;
    sprite.fps = fps;
    sprite.frames = uint16_t(frames);
    sprite.framesPerLine = uint16_t(framesPerLine);

    // The colon is part of the prefix, so "ship" takes "ship:fly" but not "shipyard:fly".
    const std::string prefix = sprite.name + ":";
    for (int32_t i = 0; i < reader.getNumBlocks(); ++i) {
        if (i == blockIndex) continue;
        IConfigurationBlock* other = reader.getBlockByIndex(i);
        if (!KCHECK(MODULE_APPLICATION, method, other != NULL) || !other) continue;
        const char* otherName = other->getName();
        if (!otherName || std::strncmp(otherName, prefix.c_str(), prefix.size()) != 0) continue;
        // Tested only after the name has matched, so blocks of other sprites cannot raise the
        // warning.
        if (sprite.animations.size() >= MAX_OBJECT_VIEWER_ANIMATIONS) {
            KLOG_WRN(MODULE_APPLICATION, method, "%s has more than 255 animations", name);
            break;
        }
        tObjectViewerAnimation animation;
        if (readAnimation(*other, otherName + prefix.size(), frames, animation))
            sprite.animations.push_back(std::move(animation));
    }
    // An animated sprite always ends up with an animation. If no block was usable, one spans every
    // frame: 8 frames give 0 to 7, and a single frame gives 0 to 0.
    if (frames > 0 && sprite.animations.empty())
        sprite.animations.push_back({0, uint16_t(frames - 1), DEFAULT_ANIMATION});
    return true;
}

std::vector<tObjectViewerSprite> readObjectViewerSprites(cConfigReader& reader, uint32_t textureWidth,
                                                         uint32_t textureHeight)
{
    std::vector<tObjectViewerSprite> sprites;
    for (int32_t i = 0; i < reader.getNumBlocks(); ++i) {
        // A fresh sprite for each block, since the previous one may have been moved from.
        tObjectViewerSprite sprite;
        if (!validateObjectViewerSprite(reader, i, textureWidth, textureHeight, sprite)) continue;
        // A sprite past the last index is reported and left out.
        if (!KCHECK(MODULE_APPLICATION, "cObjectViewerScript::loadObjects", sprites.size() < MAX_OBJECT_VIEWER_OBJECTS))
            continue;
        sprites.push_back(std::move(sprite));
    }
    return sprites;
}
