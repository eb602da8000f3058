/*
 * Turns the text of a sound settings file into tCueConfig records. load fetches the whole text,
 * then readHeader, readSoundConfig, readCue and readChange pull lines from it, each nested reader
 * consuming up to its own closing tag before handing back. They share the read position and the
 * single normalised line that readLine leaves behind, so a line must be scanned before the next
 * one is read. The text is dropped when parsing ends, while the records and the source name stay
 * until clear. One cache key serves every loader.
 */
#include "sound/soundxmlloader.h"

#include <strings.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/config/cachedtext.h"
#include "base/config/configfile.h"
#include "base/config/numbertext.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/log.h"
#include "implementation/kernel/scrambledcache.h"

namespace {

// Must hold the same bytes as the initial cacheKey below, or resetCacheKey would not bring back
// the starting key.
const uint8_t DEFAULT_CACHE_KEY[cSoundXmlLoader::CACHE_KEY_LENGTH] = {0x5B, 0xC3, 0x1E, 0x74, 0xA9, 0x02, 0xE6, 0x3D,
                                                                      0x91, 0x48, 0xB7, 0x6C, 0x0F, 0xD5, 0x27, 0x8A};
uint8_t cacheKey[cSoundXmlLoader::CACHE_KEY_LENGTH] = {0x5B, 0xC3, 0x1E, 0x74, 0xA9, 0x02, 0xE6, 0x3D,
                                                       0x91, 0x48, 0xB7, 0x6C, 0x0F, 0xD5, 0x27, 0x8A};

// A name attribute is one blank-free word of at most this many characters.
constexpr size_t WORD_LENGTH = 127;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

float toFloat(double value)
{
    // Converting a double beyond float's range is undefined, so it is clamped first; a NaN fails
    // both tests and passes through.
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return float(value);
}

// The attribute patterns hold literal characters, blanks (any run of white
// space, none included), one "%s" (a word into `word`) and "%f" numbers (into
// `numbers` in order). Answers how many values were read before the first
// mismatch, as the patterns are counted by what they managed to read.
int32_t scanLine(const char* input, const char* pattern, char* word, float* numbers)
{
    // Callers compare this count with the number of values they need, so a mismatch after the last
    // value goes unnoticed: "<speed min=0 max=120 >" still gives 2 although the pattern goes on
    // with "/>".
    int32_t assigned = 0;
    int32_t nNumber = 0;
    const char* s = input;
    for (const char* p = pattern; *p;) {
        if (isSpace(*p)) {
            while (isSpace(*s)) ++s;
            ++p;
            continue;
        }
        if (p[0] == '%' && (p[1] == 's' || p[1] == 'f')) {
            while (isSpace(*s)) ++s;
            if (p[1] == 's') {
                // A longer word is cut at WORD_LENGTH and still counts as read. The caller's
                // buffer therefore needs WORD_LENGTH + 1 characters.
                size_t n = 0;
                while (s[n] && !isSpace(s[n]) && n < WORD_LENGTH) ++n;
                if (n == 0) return assigned;
                std::memcpy(word, s, n);
                word[n] = '\0';
                s += n;
            } else {
                const char* end = s;
                double value = numbertext::parseDouble(s, &end);
                // No progress means no number was found; numbers read earlier stay stored and
                // counted.
                if (end == s) return assigned;
                numbers[nNumber++] = toFloat(value);
                s = end;
            }
            ++assigned;
            p += 2;
            continue;
        }
        if (*s != *p) return assigned;
        ++s;
        ++p;
    }
    return assigned;
}

// One leading and one trailing quote go, each only when present.
char* unquotedCopy(const char* word)
{
    // The length is tested again before the trailing quote, so a word that is a lone quote becomes
    // an empty string. The copy is the caller's to delete[].
    size_t length = std::strlen(word);
    if (length && word[0] == '"') {
        ++word;
        --length;
    }
    if (length && word[length - 1] == '"') --length;
    char* copy = new char[length + 1];
    std::memcpy(copy, word, length);
    copy[length] = '\0';
    return copy;
}

// Decoded with the wrong key or damaged, a copy turns into bytes that a text
// never holds, or stops starting with a tag.
bool looksLikeSoundText(const char* data, size_t size)
{
    // size stands for "nothing but white space so far", so an empty or blank text is accepted.
    // Otherwise the first visible byte must be "<", which also turns away a text that opens with a
    // byte order mark.
    size_t first = size;
    for (size_t i = 0; i < size; ++i) {
        uint8_t c = uint8_t(data[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
        if (first == size && !isSpace(char(c))) first = i;
    }
    return first == size || data[first] == '<';
}

// Grows the array by one with realloc, so T must be plain data that can be moved as bytes. On
// false the array and count are unchanged and whatever the item points to is still the caller's to
// free. The limit of 255 keeps the 8-bit count from wrapping to 0.
template <typename T>
bool appendItem(T*& items, uint8_t& count, const T& item)
{
    if (count >= cSoundXmlLoader::MAX_COUNT) return false;
    T* grown = static_cast<T*>(std::realloc(items, sizeof(T) * (size_t(count) + 1)));
    if (!grown) return false;
    items = grown;
    items[count++] = item;
    return true;
}

// Works on a partly read cue too, since records start zeroed. The arrays come from realloc and
// need free, whereas the strings come from new[] and need delete[].
void destroyCue(tCueConfig* cue)
{
    if (!cue) return;
    for (uint8_t i = 0; i < cue->nChange; ++i) delete[] cue->changes[i].functionName;
    for (uint8_t i = 0; i < cue->nRandom; ++i) delete[] cue->randoms[i];
    std::free(cue->changes);
    std::free(cue->randoms);
    delete[] cue->name;
    delete cue;
}

} // namespace

cSoundXmlLoader::cSoundXmlLoader()
{
    lineBuffer[0] = '\0';
}

cSoundXmlLoader::~cSoundXmlLoader()
{
    clear();
    delete[] text;
}

void cSoundXmlLoader::setCacheKey(const uint8_t key[CACHE_KEY_LENGTH])
{
    if (key) std::memcpy(cacheKey, key, CACHE_KEY_LENGTH);
}

const uint8_t* cSoundXmlLoader::getCacheKey()
{
    return cacheKey;
}

void cSoundXmlLoader::resetCacheKey()
{
    std::memcpy(cacheKey, DEFAULT_CACHE_KEY, CACHE_KEY_LENGTH);
}

void cSoundXmlLoader::scramble(uint8_t* bytes, size_t length)
{
    scrambleBytes(bytes, length, cacheKey, CACHE_KEY_LENGTH);
}

// Leaves the loader as before its first load. The pointers must become null because load refuses
// to run while sourceFilename is set and the destructor may come through here again.
void cSoundXmlLoader::clear()
{
    for (uint32_t i = 0; i < cueConfigs.count; ++i) destroyCue(cueConfigs[i]);
    cueConfigs.clear();
    delete[] xmlVersion;
    delete[] soundVersion;
    delete[] sourceFilename;
    xmlVersion = nullptr;
    soundVersion = nullptr;
    sourceFilename = nullptr;
}

const tCueConfig* cSoundXmlLoader::getCueConfig(uint32_t index) const
{
    return index < cueConfigs.count ? cueConfigs[index] : nullptr;
}

const tCueConfig* cSoundXmlLoader::find(const char* cueName) const
{
    if (!cueName) return nullptr;
    for (uint32_t i = 0; i < cueConfigs.count; ++i)
        if (std::strcmp(cueConfigs[i]->name, cueName) == 0) return cueConfigs[i];
    return nullptr;
}

bool cSoundXmlLoader::load(const char* fileName)
{
    static const char* method = "cSoundXmlLoader::load";
    KASSERT(MODULE_SOUND, method, sourceFilename == NULL);
    if (sourceFilename || !fileName) return false;
    // A failure here leaves no source name, so load may be tried again.
    if (!readText(fileName)) return false;

    // Set before parsing because the error messages print it. It stays after a failed parse, so
    // another attempt must go through reload.
    sourceFilename = duplicateString(fileName);
    readPosition = 0;
    lineNumber = 0;
    lineBuffer[0] = '\0';
    line = lineBuffer;
    // A missing header is only logged, but its line is used up: the sound tag is then expected on
    // the second line.
    readHeader();
    bool ok = readSoundConfig();
    if (!ok) KLOG_ERR(MODULE_SOUND, method, "Sound config load failed from <%s>!", sourceFilename);

    delete[] text;
    text = nullptr;
    textLength = 0;
    return ok;
}

bool cSoundXmlLoader::reload()
{
    if (!sourceFilename) return false;
    // The whole name is kept: a shortened one would read some other file.
    std::string name = sourceFilename;
    // Frees sourceFilename, which is why load gets the copy. If the text cannot be read this time,
    // the loader ends up empty and without a name.
    clear();
    return load(name.c_str());
}

bool cSoundXmlLoader::readText(const char* fileName)
{
    const tCachedTextSource source{
        fileName,           cacheKey,     CACHE_KEY_LENGTH,       tCachedTextChoice::CACHE_FIRST,
        looksLikeSoundText, MODULE_SOUND, "cSoundXmlLoader::load"};
    std::string read;
    if (!readCachedText(source, &read)) return false;
    // Holds one byte more than textLength for the terminator.
    text = new char[read.size() + 1];
    std::memcpy(text, read.c_str(), read.size() + 1);
    textLength = read.size();
    return true;
}

// Moves to the next line and leaves it normalised in lineBuffer. For example, <cue name="my car">
// becomes <cue name= "my_car" >, so find must be asked for my_car. Only text ended by a line feed
// counts as a line; the closing sound tag needs one after it too.
bool cSoundXmlLoader::readLine()
{
    if (!text || readPosition >= textLength) return false;
    const char* start = text + readPosition;
    const char* feed = static_cast<const char*>(std::memchr(start, '\n', textLength - readPosition));
    if (!feed) return false;
    readPosition = size_t(feed - text) + 1;
    ++lineNumber;

    while (start < feed && (*start == ' ' || *start == '\t')) ++start;
    // Quoted blanks become "_" and quotes and ">" get blanks around them, so
    // that every attribute value reads as one word.
    char normal[LINE_SIZE];
    size_t n = 0;
    bool inQuotes = false;
    bool fits = true;
    auto put = [&](char c) {
        // Keeps the last place of the buffer for the terminator. Inserted blanks count towards the
        // limit as well.
        if (n + 1 < LINE_SIZE)
            normal[n++] = c;
        else
            fits = false;
    };
    for (const char* c = start; c < feed && fits; ++c) {
        if (*c == '"') {
            if (!inQuotes) {
                if (n && normal[n - 1] != ' ') put(' ');
                put('"');
            } else {
                put('"');
                if (c + 1 < feed && c[1] != ' ') put(' ');
            }
            inQuotes = !inQuotes;
        } else if (*c == ' ' && inQuotes) {
            put('_');
        } else if (*c == '>') {
            if (n && normal[n - 1] != ' ') put(' ');
            put('>');
        } else {
            put(*c);
        }
    }
    if (!fits) {
        KLOG_ERR(MODULE_SOUND, "cSoundXmlLoader::readLine", "Line %u of <%s> is longer than %u characters", lineNumber,
                 sourceFilename ? sourceFilename : "", LINE_SIZE - 1);
        // An overlong line reads as an empty one and the result is still true, so the readers skip
        // it and carry on with the next.
        n = 0;
    }
    std::memcpy(lineBuffer, normal, n);
    lineBuffer[n] = '\0';
    line = lineBuffer;
    return true;
}

// Ignores case, unlike scanLine: "<CUE name=..." does enter readCue, but its pattern then fails
// and the cue is dropped at its end.
bool cSoundXmlLoader::lineStartsWith(const char* tag) const
{
    return strncasecmp(line, tag, std::strlen(tag)) == 0;
}

void cSoundXmlLoader::readHeader()
{
    char word[WORD_LENGTH + 1];
    if (readLine() && scanLine(line, "<?xml version=%s?>", word, nullptr) == 1) {
        // Kept with its quotes, as is soundVersion; only names go through unquotedCopy.
        xmlVersion = duplicateString(word);
        return;
    }
    KLOG_ERR(MODULE_SOUND, "cSoundXmlLoader::readHeader", "Header not found in <%s>!", sourceFilename);
}

bool cSoundXmlLoader::readSoundConfig()
{
    static const char* method = "cSoundXmlLoader::readSoundConfig";
    char word[WORD_LENGTH + 1];
    if (!readLine() || scanLine(line, "<sound version=%s>", word, nullptr) != 1) return false;
    soundVersion = duplicateString(word);

    while (readLine()) {
        // The blank before ">" is the one readLine inserts; without it the closing tags would not
        // match.
        if (lineStartsWith("</sound >")) return true;
        if (!lineStartsWith("<cue")) continue;
        // Zeroed, because appendItem needs null arrays and zero counts to start from.
        tCueConfig* cue = new tCueConfig{};
        if (!readCue(cue)) {
            destroyCue(cue);
            continue;
        }
        // More cues than were ever expected still load: the count is 32 bits.
        uint32_t nCueConfig = cueConfigs.count;
        KASSERT(MODULE_SOUND, method, nCueConfig < 255);
        if (!cueConfigs.append(cue)) destroyCue(cue);
    }
    // The text ended before the closing tag. Cues already appended stay until clear.
    return false;
}

bool cSoundXmlLoader::readCue(tCueConfig* record)
{
    static const char* method = "cSoundXmlLoader::readCue";
    tCueConfig& cue = *record;
    char word[WORD_LENGTH + 1];
    float numbers[2];
    // A cue that fails still reads up to its end, so that its lines are not
    // taken for the body's.
    bool ok = scanLine(line, "<cue name=%s>", word, nullptr) == 1;
    // Set even when the tag is malformed, so that the name is never null for find and the log
    // messages.
    cue.name = unquotedCopy(ok ? word : "");
    // Full volume unless a volume line says otherwise.
    cue.volume = 1.0f;

    while (readLine()) {
        if (lineStartsWith("</cue >")) return ok;
        if (lineStartsWith("<volume")) {
            if (scanLine(line, "<volume=%f />", word, numbers) == 1)
                cue.volume = numbers[0];
            else
                ok = false;
        } else if (lineStartsWith("<random")) {
            if (scanLine(line, "<random name=%s />", word, nullptr) == 1) {
                // On success the cue owns this copy and destroyCue frees it.
                char* name = unquotedCopy(word);
                if (!appendItem(cue.randoms, cue.nRandom, name)) {
                    KLOG_WRN(MODULE_SOUND, method, "More than %u random names in cue <%s>, <%s> dropped", MAX_COUNT,
                             cue.name, name);
                    delete[] name;
                }
            } else {
                ok = false;
            }
        } else if (lineStartsWith("<change")) {
            tCueChange change{};
            // A bad change is dropped alone and the cue survives, whereas a bad volume or random
            // line discards the whole cue.
            if (!readChange(&change)) {
                delete[] change.functionName;
                continue;
            }
            KASSERT(MODULE_SOUND, method, cue.nChange < 255);
            if (!appendItem(cue.changes, cue.nChange, change)) delete[] change.functionName;
        }
    }
    // Without its closing tag a cue fails, however good its lines were.
    return false;
}

// Fills one input range and one output range; a repeated tag overwrites the earlier values. A
// range left out keeps the caller's zeros, which read as CUE_INPUT_SPEED or CUE_OUTPUT_VOLUME from
// 0 to 0.
bool cSoundXmlLoader::readChange(tCueChange* change)
{
    struct tRange {
        const char* tag;
        const char* pattern;
        bool input;
        uint8_t kind;
    };
    static const tRange ranges[] = {
        {"<speed", "<speed min=%f max=%f />", true, CUE_INPUT_SPEED},
        {"<force", "<force min=%f max=%f />", true, CUE_INPUT_FORCE},
        {"<rpm", "<rpm min=%f max=%f />", true, CUE_INPUT_RPM},
        {"<time", "<time min=%f max=%f />", true, CUE_INPUT_TIME},
        {"<volume", "<volume min=%f max=%f />", false, CUE_OUTPUT_VOLUME},
        {"<pitch", "<pitch min=%f max=%f />", false, CUE_OUTPUT_PITCH},
    };
    char word[WORD_LENGTH + 1];
    float numbers[2];
    // The attribute is matched letter by letter as "funciton"; any other spelling fails the
    // change.
    bool ok = scanLine(line, "<change funciton=%s>", word, nullptr) == 1;
    change->functionName = unquotedCopy(ok ? word : "");

    while (readLine()) {
        if (lineStartsWith("</change >")) return ok;
        for (const tRange& range : ranges) {
            if (!lineStartsWith(range.tag)) continue;
            if (scanLine(line, range.pattern, word, numbers) != 2) {
                // Reading goes on to the closing tag, so that the remaining lines are not taken
                // for the cue's own, where "<volume" has another form.
                ok = false;
            } else if (range.input) {
                change->inputKind = range.kind;
                change->inputMin = numbers[0];
                change->inputMax = numbers[1];
            } else {
                change->outputKind = range.kind;
                change->outputMin = numbers[0];
                change->outputMax = numbers[1];
            }
            break;
        }
    }
    return false;
}
