/*
 * Parses a sound project text line by line into records and turns these into data a player can
 * use. loadXAP drives it: readTopLevel and the recursive readBlock follow the nesting given by the
 * KEYWORDS table, enterBlock makes the record a block describes and marks it as current, and
 * readProperties fills that record. References between records are resolved by name while reading,
 * so a record has to come before those that use it. After the text, buildPresets makes the RPC
 * presets and buildCueData then points each cue at its waves and presets.
 */
#include "sound/xact/soundbank.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/config/numbertext.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/itextfile.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/win32/filemanager.h"
#include "sound/filewave.h"
#include "sound/xact/rpcpreset.h"

namespace {

// The blocks of a project text; the top level is no block of its own.
enum tBlock : uint8_t {
    // Doubles as findChild's answer for a line that opens no block, which works because no keyword
    // opens the top level.
    TOP_LEVEL,
    OPTIONS,
    GLOBAL_SETTINGS,
    CATEGORY,
    CATEGORY_ENTRY,
    INSTANCE_LIMIT,
    CROSSFADE,
    VARIABLE,
    RPC,
    RPC_CURVE,
    VARIABLE_ENTRY,
    RPC_POINT,
    EFFECT_PARAMETER_ENTRY,
    EFFECT_ENTRY,
    EFFECT,
    EFFECT_PARAMETER,
    WAVE_BANK,
    WAVE,
    CACHE,
    SOUND_BANK,
    SOUND,
    RPC_ENTRY,
    SOUND_CATEGORY_ENTRY,
    SOUND_EFFECT_ENTRY,
    TRACK,
    RPC_CURVE_ENTRY,
    PLAY_WAVE_EVENT,
    EVENT_HEADER,
    WAVE_ENTRY,
    CUE,
    VARIATION,
    SOUND_ENTRY
};

// A keyword counts only inside its parent, so one word can open different blocks: "Category Entry"
// is CATEGORY_ENTRY in a category but SOUND_CATEGORY_ENTRY in a sound.
struct tKeyword {
    tBlock parent;
    const char* keyword;
    tBlock block;
};

const char* const LOAD_METHOD = "cSoundBank::loadXAP";

// Clamps first, because converting a double beyond float's range is undefined behaviour. 1e300
// becomes FLT_MAX; a NaN passes both comparisons and stays a NaN.
float toFloat(double value)
{
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return float(value);
}

// The text after the key anywhere in the line, up to the first ";".
bool propertyValue(const char* line, const char* key, std::string* value)
{
    // A short key is also found inside a longer one: "Name = " matches "Entry Name = Wind;" and
    // yields "Wind". With no ";" the value runs to the end of the line.
    const char* found = std::strstr(line, key);
    if (!found) return false;
    const char* start = found + std::strlen(key);
    const char* end = std::strchr(start, ';');
    *value = end ? std::string(start, size_t(end - start)) : std::string(start);
    return true;
}

bool isBlank(char c)
{
    // Takes a plain char, negative ones included, and is false for the terminator, so the loops
    // that skip blanks stop at the end of the text.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// "<keyword> = <word>" or, with `number`, "<keyword> = <integer>".
bool matchesAssignment(const char* line, const char* keyword, bool number)
{
    size_t length = std::strlen(keyword);
    if (std::strncmp(line, keyword, length) != 0) return false;
    const char* p = line + length;
    while (isBlank(*p)) ++p;
    if (*p != '=') return false;
    ++p;
    while (isBlank(*p)) ++p;
    if (!number) return *p != '\0';
    if (*p == '+' || *p == '-') ++p;
    // One digit after the optional sign is enough: "Version = 16;" passes, "Version = x" does not.
    return *p >= '0' && *p <= '9';
}

template <typename T>
bool fitsByteCount(const std::vector<T>& list, const char* what, const std::string& owner)
{
    // Asked before an entry is added: at 254 entries there is room for the last one, at 255 there
    // is none. The counts in tXapCueData and the track index rely on this to fit 8 bits.
    if (list.size() < 255) return true;
    KLOG_WRN(MODULE_BASE, LOAD_METHOD, "More than 255 %s in <%s>, the rest is dropped", what, owner.c_str());
    return false;
}

// "Signature" and "Version" are single lines, checked apart from the blocks.
const tKeyword KEYWORDS[] = {
    {TOP_LEVEL, "Options", OPTIONS},
    {TOP_LEVEL, "Global Settings", GLOBAL_SETTINGS},
    {GLOBAL_SETTINGS, "Category", CATEGORY},
    {CATEGORY, "Category Entry", CATEGORY_ENTRY},
    {CATEGORY, "Instance Limit", INSTANCE_LIMIT},
    {INSTANCE_LIMIT, "Crossfade", CROSSFADE},
    {GLOBAL_SETTINGS, "Variable", VARIABLE},
    {GLOBAL_SETTINGS, "RPC", RPC},
    {RPC, "RPC Curve", RPC_CURVE},
    {RPC_CURVE, "Variable Entry", VARIABLE_ENTRY},
    {RPC_CURVE, "RPC Point", RPC_POINT},
    {RPC_CURVE, "Effect Parameter Entry", EFFECT_PARAMETER_ENTRY},
    {RPC, "Effect Entry", EFFECT_ENTRY},
    {GLOBAL_SETTINGS, "Effect", EFFECT},
    {EFFECT, "Effect Parameter", EFFECT_PARAMETER},
    {TOP_LEVEL, "Wave Bank", WAVE_BANK},
    {WAVE_BANK, "Wave", WAVE},
    {WAVE, "Cache", CACHE},
    {TOP_LEVEL, "Sound Bank", SOUND_BANK},
    {SOUND_BANK, "Sound", SOUND},
    {SOUND, "RPC Entry", RPC_ENTRY},
    {SOUND, "Category Entry", SOUND_CATEGORY_ENTRY},
    {SOUND, "Effect Entry", SOUND_EFFECT_ENTRY},
    {SOUND, "Track", TRACK},
    {TRACK, "RPC Curve Entry", RPC_CURVE_ENTRY},
    {TRACK, "Play Wave Event", PLAY_WAVE_EVENT},
    {PLAY_WAVE_EVENT, "Event Header", EVENT_HEADER},
    {PLAY_WAVE_EVENT, "Wave Entry", WAVE_ENTRY},
    {SOUND_BANK, "Cue", CUE},
    {CUE, "Variation", VARIATION},
    {CUE, "Sound Entry", SOUND_ENTRY},
};

} // namespace

cSoundBank::cSoundBank()
{
    classId = ClassID::SOUND_BANK;
    lineBuffer[0] = '\0';
}

cSoundBank::~cSoundBank()
{
    // Presets and sample files are plain pointers inside the records, so they go here, while the
    // records still exist. What getCueData and getWave handed out ends with the bank.
    for (auto& r : rpcs) delete r->preset;
    for (auto& w : waves) delete w->wave;
    delete[] waveDirectory;
}

void cSoundBank::setWaveDirectory(const char* directory)
{
    delete[] waveDirectory;
    waveDirectory = duplicateString(directory);
    for (auto& w : waves) nameWave(w.get());
}

void cSoundBank::nameWave(tXapWave* record)
{
    // Naming needs both the directory and the file name, and whichever comes last triggers it:
    // setWaveDirectory for waves already read, the "File" property for waves read afterwards.
    if (!waveDirectory || record->file.empty()) return;
    // An empty directory means the data root, not the file system's root.
    std::string name = *waveDirectory ? std::string(waveDirectory) + "/" + record->file : record->file;
    const char* current = record->wave->getFileName();
    if (current && name == current) return;
    record->wave->setFileName(name.c_str());
}

void cSoundBank::load(const char* name)
{
    if (!name || !std::strstr(name, ".xap")) return;
    loadXAP(name);
}

// Names are compared exactly and the first of several equal ones wins. A cue whose sound is
// unknown is still found, with no tracks, no presets and a gain of 1.
const tXapCueData* cSoundBank::getCueData(const char* cueName)
{
    if (!cueName) return nullptr;
    for (auto& c : cues)
        if (c->name == cueName) return &c->data;
    return nullptr;
}

cFileWave* cSoundBank::getWave(const char* waveName)
{
    if (!waveName) return nullptr;
    const tXapWave* record = findWave(waveName);
    return record ? record->wave : nullptr;
}

void cSoundBank::loadXAP(const char* name)
{
    // The model points into itself; a second project would have to be merged.
    if (!KCHECK(MODULE_BASE, LOAD_METHOD, !loaded)) return;
    auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
    if (!files) return;
    file = files->openTextFile(name, FILE_READ);
    if (!file) return;
    // Set only once the file is open, so a load that found no file can be tried again.
    loaded = true;
    // Borrowed from the caller for the log messages of this load, hence cleared at the end.
    fileName = name;
    lineCounter = 0;

    bool ok = readTopLevel();
    // readTopLevel also returns true when nextLine rejects a line, so the end-of-file test is what
    // tells that case from a complete read.
    if (!ok || !file->isEof()) KLOG_WRN(MODULE_BASE, LOAD_METHOD, "%s:%d parse error", name, int32_t(lineCounter));
    files->closeFile(file);
    file = nullptr;
    fileName = nullptr;

    // Runs after a parse error too, so the cues read before it are usable. Presets come first
    // because buildCueData copies their pointers.
    buildPresets();
    buildCueData();
}

// Moves to the next line that holds text and leaves `line` at its first character after the
// indentation. `line` points into lineBuffer, so it is good only until the next call. False means
// the end of the file or a line that was refused.
bool cSoundBank::nextLine()
{
    for (;;) {
        if (!file->getLine(lineBuffer, LINE_SIZE)) return false;
        ++lineCounter;
        // Also guarantees a length of at least 1 for the look at the last character below.
        if (lineBuffer[0] == '\0' || lineBuffer[0] == '\r' || lineBuffer[0] == '\n') continue;
        size_t length = std::strlen(lineBuffer);
        // The rest of a cut line would be read as lines of its own.
        if (lineBuffer[length - 1] != '\n' && !file->isEof()) {
            // Of the 1024 bytes one goes to the newline and one to the terminator, which leaves
            // the 1022 of the message. A zero byte within the line makes strlen stop early and can
            // end here too.
            KLOG_ERR(MODULE_BASE, LOAD_METHOD, "%s:%d line longer than %u characters or not text", fileName,
                     int32_t(lineCounter), LINE_SIZE - 2);
            return false;
        }
        size_t n = 0;
        // Removes the line ends in place; n never passes i, so no character is overwritten before
        // it is read.
        for (size_t i = 0; i < length; ++i)
            if (lineBuffer[i] != '\r' && lineBuffer[i] != '\n') lineBuffer[n++] = lineBuffer[i];
        lineBuffer[n] = '\0';
        line = lineBuffer;
        while (*line == ' ' || *line == '\t') ++line;
        // Indentation alone is as empty as an empty line.
        if (*line) return true;
    }
}

bool cSoundBank::readTopLevel()
{
    while (nextLine()) {
        if (std::strncmp(line, "Signature", 9) == 0) {
            if (!matchesAssignment(line, "Signature", false)) return false;
            continue;
        }
        if (std::strncmp(line, "Version", 7) == 0) {
            if (!matchesAssignment(line, "Version", true)) return false;
            continue;
        }
        uint8_t entry = findChild(TOP_LEVEL);
        // At the top level an unknown line is an error, while inside a block it is taken as a
        // property.
        if (entry == TOP_LEVEL) return false;
        enterBlock(entry);
        if (!readBlock(entry)) return false;
    }
    return true;
}

// The whole line has to equal the keyword. "Wave Bank" opens a block at the top level, "Wave Bank
// = x;" does not.
uint8_t cSoundBank::findChild(uint8_t block) const
{
    for (const tKeyword& k : KEYWORDS)
        if (k.parent == block && std::strcmp(line, k.keyword) == 0) return k.block;
    return TOP_LEVEL;
}

// Reads up to the closing "}" of the block, whose record enterBlock has already made. The "{" line
// needs no case of its own: it opens no child and holds no key. A nested block must be listed in
// KEYWORDS even if its properties are of no use, or its "}" would end the block around it. The
// table also bounds the recursion: Sound Bank, Sound, Track, Play Wave Event, Wave Entry is the
// deepest chain.
bool cSoundBank::readBlock(uint8_t block)
{
    while (nextLine()) {
        if (line[0] == '}') return true;
        uint8_t child = findChild(block);
        if (child != TOP_LEVEL) {
            enterBlock(child);
            if (!readBlock(child)) return false;
            continue;
        }
        readProperties(block);
    }
    // The text ran out before the "}". The false passes up through the enclosing blocks and ends
    // the load.
    return false;
}

// Adds the record for a block and makes it the current one for readProperties. The lists hold
// unique_ptrs, so a record keeps its address while its list grows; the current pointers and the
// references between records depend on that.
void cSoundBank::enterBlock(uint8_t block)
{
    switch (block) {
    case CATEGORY:
        categories.push_back(std::make_unique<tXapCategory>());
        category = categories.back().get();
        break;
    case VARIABLE:
        variables.push_back(std::make_unique<tXapVariable>());
        variable = variables.back().get();
        break;
    case RPC:
        rpcs.push_back(std::make_unique<tXapRpc>());
        rpc = rpcs.back().get();
        curve = nullptr;
        break;
    case RPC_CURVE:
        // Stays null when the RPC is full, so the properties of the dropped curve are skipped
        // instead of changing the curve before it.
        curve = nullptr;
        if (rpc && fitsByteCount(rpc->curves, "curves", rpc->name)) {
            rpc->curves.push_back(std::make_unique<tXapRpcCurve>());
            curve = rpc->curves.back().get();
            curve->owner = rpc;
        }
        break;
    case WAVE:
        waves.push_back(std::make_unique<tXapWave>());
        wave = waves.back().get();
        // Made together with the record, so nameWave and the loop setting can use it without a
        // null test.
        wave->wave = new cFileWave();
        break;
    case SOUND:
        sounds.push_back(std::make_unique<tXapSound>());
        sound = sounds.back().get();
        track = nullptr;
        break;
    case TRACK:
        // As with curves, a track past the limit leaves this null and its lines are ignored.
        track = nullptr;
        if (sound && fitsByteCount(sound->tracks, "tracks", sound->name)) {
            sound->tracks.push_back(std::make_unique<tXapTrack>());
            track = sound->tracks.back().get();
            track->owner = sound;
            track->index = uint8_t(sound->tracks.size() - 1);
        }
        break;
    case CUE:
        cues.push_back(std::make_unique<tXapCue>());
        cue = cues.back().get();
        break;
    default:
        break;
    }
}

// A name can carry the number of its variable in front: "3:Distance" gives variableIndex 2. 0 and
// 256 are out of range and leave the index as it was, with a warning. A name starting with "Sound"
// gets the fixed index 250, and any other name changes nothing but the name.
void cSoundBank::setRpcCurveName(tXapRpcCurve* target, const std::string& name)
{
    target->name = name;
    const char* text = name.c_str();
    const char* p = text;
    while (isBlank(*p)) ++p;
    // Starts at the sign, so "-3:" is read as -3 and fails the range check.
    const char* digits = p;
    if (*p == '+' || *p == '-') ++p;
    const char* firstDigit = p;
    while (*p >= '0' && *p <= '9') ++p;
    if (p > firstDigit && *p == ':') {
        int32_t number = numbertext::parseInt(digits);
        // Variables are numbered from 1; 255 stands for none.
        if (number >= 1 && number <= 255)
            target->variableIndex = uint8_t(number - 1);
        else
            KLOG_WRN(MODULE_BASE, LOAD_METHOD, "%s:%d curve <%s> names no variable number", fileName,
                     int32_t(lineCounter), text);
    } else if (std::strncmp(text, "Sound", 5) == 0) {
        target->variableIndex = 250;
    }
}

// Stores the properties found on one line in the current record of the block. Only `curve` and
// `track` are tested for null, since enterBlock sets the other current records whenever their
// block opens and the table keeps child blocks inside them.
void cSoundBank::readProperties(uint8_t block)
{
    std::string value;
    // Leaves the text in `value` for integer() and the string assignments, so those are meaningful
    // only after has() returned true.
    auto has = [&](const char* key) { return propertyValue(line, key, &value); };
    auto integer = [&]() { return numbertext::parseInt(value.c_str()); };

    switch (block) {
    case CATEGORY:
        if (has("Name = ")) category->name = value;
        break;
    case VARIABLE:
        if (has("Name = ")) variable->name = value;
        if (has("Initial Value = ")) variable->initialValue = float(integer());
        if (has("Min = ")) variable->minimum = float(integer());
        if (has("Max = ")) variable->maximum = float(integer());
        break;
    case RPC:
        if (has("Name = ")) rpc->name = value;
        break;
    case RPC_CURVE:
        if (!curve) break;
        if (has("Name = ")) setRpcCurveName(curve, value);
        if (has("Property = ")) {
            int32_t property = integer();
            // 0 and 1 are kept and everything else becomes 2, in step with tRpcParameter.
            curve->parameter = property == 0 ? 0 : property == 1 ? 1 : 2;
        }
        break;
    case VARIABLE_ENTRY:
        // Null when no variable of that name was read before; the built curve then gets no
        // variable name.
        if (curve && has("Name = ")) curve->variable = findVariable(value);
        break;
    case RPC_POINT:
        if (!curve) break;
        // The X line starts a point, and Y and Curve fill the newest one, so X has to come first.
        // With X alone, the point keeps y = 0 and type 4, which buildPresets treats as linear.
        if (has("X = ")) {
            if (curve->points.size() < 255)
                curve->points.push_back({toFloat(numbertext::parseDouble(value.c_str())), 0.0f, 4});
            else
                KLOG_WRN(MODULE_BASE, LOAD_METHOD, "%s:%d more than 255 points in curve <%s>", fileName,
                         int32_t(lineCounter), curve->name.c_str());
        }
        if (curve->points.empty()) break;
        if (has("Y = ")) curve->points.back().y = toFloat(numbertext::parseDouble(value.c_str()));
        if (has("Curve = ")) {
            int32_t type = integer();
            if (type >= 0 && type <= 3) curve->points.back().curveType = type;
        }
        break;
    case WAVE:
        if (has("Name = ")) wave->name = value;
        if (has("File = ")) {
            wave->file = value;
            nameWave(wave);
        }
        break;
    case CACHE:
        // Only whether there is a loop is kept, not its length or place.
        if (has("Loop Region Length = ")) wave->wave->setLoop(integer() != 0);
        break;
    case SOUND:
        if (has("Name = ")) sound->name = value;
        if (has("Volume = ")) sound->volume = float(integer());
        if (has("Pitch = ")) sound->pitch = float(integer());
        if (has("Priority = ")) sound->priority = integer();
        break;
    case RPC_ENTRY:
        if (has("RPC Name = ") && fitsByteCount(sound->rpcEntries, "RPC entries", sound->name)) {
            const tXapRpc* found = findRpc(value);
            logCheck(found != nullptr, MODULE_BASE, LOAD_METHOD, "rpc != NULL", __FILE__, __LINE__);
            // An unknown RPC is logged but still gets its null entry, so positions and count match
            // the project's list.
            sound->rpcEntries.push_back(found);
        }
        break;
    case SOUND_CATEGORY_ENTRY:
        if (has("Name = ")) {
            sound->categoryName = value;
            // Tells a sound without a category, whose cues get a null category name, from one
            // whose category name is empty.
            sound->hasCategory = true;
        }
        break;
    case TRACK:
        if (track && has("Volume = ")) track->volume = integer();
        break;
    case WAVE_ENTRY:
        if (track && has("Entry Name = ")) {
            const tXapWave* found = findWave(value);
            logCheck(found != nullptr, MODULE_BASE, LOAD_METHOD, "wave != NULL", __FILE__, __LINE__);
            track->wave = found;
        }
        break;
    case CUE:
        if (has("Name = ")) cue->name = value;
        break;
    case SOUND_ENTRY:
        if (has("Name = ")) {
            const tXapSound* found = findSound(value);
            logCheck(found != nullptr, MODULE_BASE, LOAD_METHOD, "sound != NULL", __FILE__, __LINE__);
            cue->sound = found;
        }
        break;
    default:
        break;
    }
}

// Builds one preset for each RPC, with curves and points in the order of the text. It has to run
// after the whole text is read, as a curve's name, variable and points arrive on separate lines.
void cSoundBank::buildPresets()
{
    for (auto& r : rpcs) {
        if (r->preset) continue;
        r->preset = new cRpcPreset();
        for (auto& c : r->curves) {
            const char* variableName = c->variable ? c->variable->name.c_str() : nullptr;
            auto* built = new cRpcPresetCurve(c->variableIndex, variableName, c->parameter);
            // Only type 3 eases out; 0, 1, 2 and the unset 4 all become straight lines.
            for (const tXapRpcPoint& p : c->points)
                built->addPoint(p.x, p.y, p.curveType == 3 ? RPC_SEGMENT_CUBIC_EASE_OUT : RPC_SEGMENT_LINEAR);
            r->preset->addCurve(built);
        }
    }
}

// Fills the plain arrays and counts of each cue. The data points into the cue's own two vectors,
// so these must not change afterwards without building the data again.
void cSoundBank::buildCueData()
{
    for (auto& c : cues) {
        c->waves.clear();
        c->presets.clear();
        c->data = tXapCueData{};
        const tXapSound* s = c->sound;
        if (!s) continue;
        // A track without a wave keeps a null place, so waves[i] belongs to track i of the sound.
        for (auto& t : s->tracks) c->waves.push_back(t->wave ? t->wave->wave : nullptr);
        for (const tXapRpc* r : s->rpcEntries) c->presets.push_back(r ? r->preset : nullptr);
        c->data.waves = c->waves.empty() ? nullptr : c->waves.data();
        c->data.rpcPresets = c->presets.empty() ? nullptr : c->presets.data();
        c->data.nTrack = uint8_t(c->waves.size());
        c->data.nRpc = uint8_t(c->presets.size());
        // Points into the sound's own string, which lives as long as the bank.
        c->data.categoryName = s->hasCategory ? s->categoryName.c_str() : nullptr;
        // The volume is in hundredths of a decibel and 20 dB are a factor of ten, hence 2000:
        // -2000 gives 0.1, -600 about 0.5 and 0 gives 1.
        c->data.gain = std::pow(10.0f, s->volume / 2000.0f);
    }
}

// This and the three searches below go through their list in reading order: the first exact match
// wins, and null means none has been read so far.
const tXapVariable* cSoundBank::findVariable(const std::string& name) const
{
    for (auto& v : variables)
        if (v->name == name) return v.get();
    return nullptr;
}

const tXapRpc* cSoundBank::findRpc(const std::string& name) const
{
    for (auto& r : rpcs)
        if (r->name == name) return r.get();
    return nullptr;
}

const tXapWave* cSoundBank::findWave(const std::string& name) const
{
    for (auto& w : waves)
        if (w->name == name) return w.get();
    return nullptr;
}

const tXapSound* cSoundBank::findSound(const std::string& name) const
{
    for (auto& s : sounds)
        if (s->name == name) return s.get();
    return nullptr;
}

cBase* createSoundBank()
{
    return new (std::nothrow) cSoundBank();
}
