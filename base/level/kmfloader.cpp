/*
 * Turns a line-based XML model file into an object of named surfaces, a bone tree and UV frames,
 * and builds an XML document from such an object again. load opens the file and readObject passes
 * each section to a reader; the readers share one normalised current line and must agree on where
 * they leave it. The polygons of a mesh are read twice: pass 0 creates the surfaces and fills
 * their vertices, pass 1 adds triangles, colours and UVs. Both passes run the same counters from
 * the same start, so they reach the same surface for the same index. The vertex table lives for
 * one mesh, the material names for one object, and destroyKmfObject releases what a loaded object
 * holds.
 */
#include "base/level/kmfloader.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/config/xmlprocessor.h"
#include "base/object/objecttreecomponent.h"
#include "base/resource/errorgeometry.h"
#include "base/resource/geometry.h"
#include "base/resource/renderbinding.h"
#include "base/resource/tightpackedgeometry.h"
#include "implementation/base/ibone.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/iresource.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/itextfile.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/win32/filemanager.h"

namespace {

// A skeleton nests one element per level; past this a file is taken as broken
// rather than followed down until the stack runs out.
constexpr uint32_t MAX_BONE_DEPTH = 256;
// Each scanf width is one more than its limit and each buffer two more. With 127 here, %128s
// stores up to 128 characters and a terminator in 129 bytes, and a token of 128 characters shows
// that the text was too long. The three must change together.
constexpr size_t NAME_LENGTH = 127;
constexpr size_t VERSION_LENGTH = 63;
constexpr size_t INTERPOLATION_LENGTH = 31;

// A scanned token that filled its buffer to the width limit did not fit.
bool fits(const char* token, size_t limit)
{
    return std::strlen(token) <= limit;
}

// One leading and one trailing double quote go.
void stripQuotes(char* token)
{
    // The trailing quote goes first, so that length then equals the number of bytes to move,
    // terminator included: for "abc" in quotes it drops from 5 to 4, and the move takes a, b, c
    // and the zero. A lone quote becomes an empty string.
    size_t length = std::strlen(token);
    if (length && token[length - 1] == '"') token[--length] = 0;
    if (token[0] == '"') std::memmove(token, token + 1, length);
}

void replaceText(char*& target, const char* text)
{
    // The copy is made before the old text is freed, so text may point into the string being
    // replaced.
    char* copy = duplicateString(text);
    delete[] target;
    target = copy;
}

bool equalsIgnoringCase(const char* a, size_t length, const char* b)
{
    // a is a slice of a line without a terminator of its own, so the lengths are compared first; a
    // mere prefix such as "mesh" in "meshes" does not match.
    if (std::strlen(b) != length) return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void freeUVFrames(cKmfLoader::tUVFrames* frames)
{
    // The array grows through realloc and goes back through free, while the struct comes from new;
    // the two must not be swapped. Null is accepted.
    if (!frames) return;
    std::free(frames->frames);
    delete frames;
}

} // namespace

cKmfLoader::cKmfLoader()
{
    classId = ClassID::KMF_LOADER;
    line[0] = 0;
}

cKmfLoader::~cKmfLoader()
{
    // The object being read is not freed here, because load either hands it to the caller or
    // destroys it before it returns.
    delete[] headerVersion;
    freeMaterialNames();
    freeVertices();
}

// Reads and normalises one line for all the other readers. The end is sticky: once a read fails,
// later calls fail without touching the file until ended is cleared, as load and readMesh do.
bool cKmfLoader::readLine()
{
    char raw[MAX_RAW_LINE + 2];
    if (ended || !file || !file->getLine(raw, MAX_RAW_LINE + 1)) {
        ended = true;
        // An empty line matches no tag, so a caller that tests current after the end sees no stale
        // element.
        line[0] = 0;
        current = line;
        return false;
    }
    ++lineCount;
    // Every quoted value ends up with a blank on both sides and every ">" with a
    // blank before it, so that one scanf template serves however the exporter
    // spaced its attributes; blanks inside quoted names become underscores.
    size_t out = 0;
    // The quote state starts afresh on each line, so a quoted value cannot run over a line break.
    bool quoted = false;
    for (const char* p = raw; *p; ++p) {
        char c = *p;
        if (c == '"') {
            if (!quoted) {
                // Traced on <vertex id="5">: a blank goes in after the equals sign, another after
                // the closing quote, and the ">" then already has one before it, giving <vertex
                // id= "5" >.
                if (out == 0 || line[out - 1] != ' ') line[out++] = ' ';
                line[out++] = '"';
            } else {
                line[out++] = '"';
                if (p[1] != ' ') line[out++] = ' ';
            }
            quoted = !quoted;
            continue;
        }
        // %s stops at white space, so a name with blanks would otherwise be cut at the first one.
        // Names therefore reach the object with underscores in their place.
        if (quoted && c == ' ') c = '_';
        // This turns </bones> into </bones >, which is why the closing tags compared in this code
        // carry a blank before the bracket.
        if (c == '>' && (out == 0 || line[out - 1] != ' ')) line[out++] = ' ';
        line[out++] = c;
    }
    line[out] = 0;
    current = line;
    while (*current == ' ' || *current == '\t') ++current;
    return true;
}

bool cKmfLoader::beginsWith(const char* tag) const
{
    // Compares without regard to case from the first character that is not a blank or tab. A blank
    // at the end of a tag matters: "<animation " does not match a line that starts with
    // <animations.
    for (size_t i = 0; tag[i]; ++i) {
        if (!current[i]) return false;
        if (std::tolower(static_cast<unsigned char>(current[i])) != std::tolower(static_cast<unsigned char>(tag[i])))
            return false;
    }
    return true;
}

bool cKmfLoader::contains(const char* text) const
{
    // Unlike beginsWith, this minds case and searches the whole line, so the text may stand
    // anywhere in it.
    return std::strstr(line, text) != nullptr;
}

// Returns an object that the caller must empty with destroyKmfObject and then delete, or null on
// failure. The reading state sits in members, so one loader reads one file at a time.
cKmfLoader::tObject* cKmfLoader::load(const char* name)
{
    static const char* method = "cKmfLoader::load";
    auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
    if (!files || !name) return nullptr;
    ITextFile* opened = files->openTextFile(name, FILE_READ);
    if (!opened) return nullptr;

    file = opened;
    fileName = name;
    // readVertex uses the size as an upper bound for vertex ids, so it has to be set before any
    // mesh is read.
    fileSize = opened->getSize();
    ended = false;
    lineCount = 0;
    // A name containing "coll_" anywhere, folders included, switches off vertex colours and UVs in
    // readIndex; positions, normals, weights and triangles are still read.
    withColours = std::strstr(name, "coll_") ? 0 : 1;
    // Every geometry made while the file is read is a model geometry.
    const tFactory previousFactory = getKernelFactory(ClassID::GEOMETRY);
    // The factory is registered with the kernel, not with this loader, so the swap reaches other
    // code that asks for a geometry meanwhile. From here on there must be no early return before
    // the previous factory is put back.
    setKernelFactory(ClassID::GEOMETRY, createKmfGeometryTightPacked);

    char version[VERSION_LENGTH + 2];
    // The first line is used up whether or not it is a header, so the object element is expected
    // on the second. A missing header only gives a warning. The stored version keeps its quotes.
    if (readLine() && std::sscanf(current, "<?xml version=%64s?>", version) == 1 && fits(version, VERSION_LENGTH)) {
        replaceText(headerVersion, version);
    } else {
        KLOG_WRN(MODULE_BASE, method, "Header not found in <%s>", name);
    }

    object = new tObject();
    if (!readObject()) {
        KLOG_WRN(MODULE_BASE, method, "Object load failed from <%s>", name);
        // destroyKmfObject frees what was read so far but not the struct itself, hence the
        // separate delete.
        destroyKmfObject(object);
        delete object;
        object = nullptr;
    }
    freeMaterialNames();
    freeVertices();

    files->closeFile(opened);
    file = nullptr;
    setKernelFactory(ClassID::GEOMETRY, previousFactory);

    tObject* result = object;
    object = nullptr;
    fileName = nullptr;
    // A file with bones or animation but no polygons counts as a failed load.
    if (result && result->nSurface == 0) {
        KLOG_WRN(MODULE_BASE, method, "Object <%s> does not have any surface!", name);
        destroyKmfObject(result);
        delete result;
        result = nullptr;
    }
    return result;
}

bool cKmfLoader::readObject()
{
    static const char* method = "cKmfLoader::readObject";
    if (!readLine() || !beginsWith("<object")) {
        KLOG_WRN(MODULE_BASE, method, "Object not found!");
        return false;
    }
    char version[VERSION_LENGTH + 2];
    if (std::sscanf(current, "<object version=%64s", version) != 1 || !fits(version, VERSION_LENGTH)) return false;
    // The scanned token still has its quotes, so they are part of the comparison: 7 characters for
    // "0.01a" with both of them. Form 0 selects the templates with bare numbers, form 1 those with
    // quoted ones.
    if (std::strncmp(version, "\"0.01a\"", 7) == 0) valueForm = 0;
    // Our own writer's version: its attribute values are always quoted, so what
    // it wrote reads back.
    else if (std::strncmp(version, "\"1.0\"", 5) == 0 || std::strncmp(version, "\"0.02a\"", 7) == 0) valueForm = 1;

    readLine();
    // A section reader that succeeds leaves current on the last line it used, and the readLine at
    // the bottom of the loop steps past it.
    while (!ended && !beginsWith("</object >")) {
        // A line without a leading "<" gets an empty tag, and so does a closing tag, because the
        // slash ends the name at once. Neither equals a section name, so both are passed over, as
        // unknown elements are.
        const char* tag = current[0] == '<' ? current + 1 : current + std::strlen(current);
        size_t length = 0;
        while (tag[length] && !std::strchr(" \t\r\n/>", tag[length])) ++length;
        bool ok = true;
        if (equalsIgnoringCase(tag, length, "script")) readScript();
        else if (equalsIgnoringCase(tag, length, "material")) ok = readMaterial();
        else if (equalsIgnoringCase(tag, length, "bones")) ok = readBones();
        else if (equalsIgnoringCase(tag, length, "mesh")) ok = readMesh();
        else if (equalsIgnoringCase(tag, length, "animations")) {
            // The blank in "<animation " keeps the enclosing element apart from its entries.
            // readAnimation consumes its own lines up to the closing tag when the opening line
            // parses.
            while (readLine() && !beginsWith("</animations >"))
                if (beginsWith("<animation ")) readAnimation();
        }
        if (!ok) return false;
        readLine();
    }
    freeMaterialNames();
    // Running out of lines before the closing object tag makes the load fail, even if complete
    // surfaces were already read.
    return !ended;
}

void cKmfLoader::readScript()
{
    char name[NAME_LENGTH + 2];
    // One template serves both value forms, since %s takes the name with or without quotes. A line
    // that does not parse leaves the earlier script name in place, and a later script replaces it.
    if (std::sscanf(current, "<script name=%128s />", name) != 1 || !fits(name, NAME_LENGTH)) return;
    stripQuotes(name);
    replaceText(object->scriptName, name);
}

bool cKmfLoader::readMaterial()
{
    int32_t id = 0;
    char name[NAME_LENGTH + 2];
    const int32_t got = valueForm ? std::sscanf(current, "<material id= \"%d\" name=%128s />", &id, name)
                                  : std::sscanf(current, "<material id=%d name=%128s />", &id, name);
    // A line that cannot be parsed is skipped without failing the load, and it takes no place in
    // the name table.
    if (got != 2 || !fits(name, NAME_LENGTH)) return true;
    // The name table is walked with an 8-bit index in freeMaterialNames, so the count has to stay
    // within 255.
    if (nMaterialName == 255) {
        KLOG_ERR(MODULE_BASE, "cKmfLoader::readMaterial", "More than 255 materials in <%s>", fileName);
        return false;
    }
    stripQuotes(name);
    materialNames = static_cast<char**>(std::realloc(materialNames, sizeof(char*) * (size_t(nMaterialName) + 1)));
    // Names are stored in file order and the id is not kept. readIndex looks them up by position,
    // so materialid 2 means the third material that was stored.
    materialNames[nMaterialName++] = duplicateString(name);
    return true;
}

bool cKmfLoader::readBones()
{
    readLine();
    while (!ended && !beginsWith("</bones >")) {
        bool failed = false;
        IBone* bone = readBone(0, &failed);
        if (failed) return false;
        // A null bone without the failed flag is no error: either no bone object could be made, or
        // the file ended and the loop condition stops the loop.
        if (!bone) continue;
        // Only the last top-level bone stays the root; an earlier one would be lost.
        if (object->rootBone) releaseKernelObject(object->rootBone);
        object->rootBone = bone;
    }
    return true;
}

// Expects current on the opening bone line and returns with it one line past the closing tag, so
// the caller can test for the next sibling at once. failed reports only too deep nesting; a file
// that ends early gives null, and readObject rejects it later.
IBone* cKmfLoader::readBone(uint32_t depth, bool* failed)
{
    static const char* method = "cKmfLoader::readBone";
    // The top-level bone has depth 0, so depths 0 to 255 are accepted and 256 fails.
    if (depth >= MAX_BONE_DEPTH) {
        KLOG_ERR(MODULE_BASE, method, "Bones nested deeper than %u levels in <%s>", MAX_BONE_DEPTH, fileName);
        *failed = true;
        return nullptr;
    }
    // If no bone can be made, the lines are still read to the end of the element, which keeps the
    // reader in step with the file.
    IBone* bone = dynamic_cast<IBone*>(getKernelObject(ClassID::BONE));
    int32_t index = 0;
    char name[NAME_LENGTH + 2];
    const int32_t got = valueForm ? std::sscanf(current, "<bone id= \"%d\" name=%128s>", &index, name)
                                  : std::sscanf(current, "<bone id=%d name=%128s>", &index, name);
    if (bone && got == 2 && fits(name, NAME_LENGTH)) {
        stripQuotes(name);
        bone->setBoneIndex(index);
        bone->setName(name);
        bone->setObjectName(name);
    }
    readLine();
    static const char* const opening[IBone::NUM_CHANNELS] = {"<positionx", "<positiony", "<positionz",
                                                             "<rotationx", "<rotationy", "<rotationz"};
    static const char* const closing[IBone::NUM_CHANNELS] = {"</positionx >", "</positiony >", "</positionz >",
                                                             "</rotationx >", "</rotationy >", "</rotationz >"};
    // Channels are tried once each in this order, and an absent one is skipped without moving on.
    // With only rotationy present, channels 0 to 3 pass by and channel 4 reads its keys. Channels
    // in another order would not be recognised here.
    for (uint8_t channel = 0; channel < IBone::NUM_CHANNELS; ++channel) {
        if (ended || !contains(opening[channel])) continue;
        readKeys(bone, channel, closing[channel]);
        readLine();
    }
    while (!ended && !beginsWith("</bone >")) {
        // After the channels, anything before the closing tag is read as a child bone. The child
        // call has already moved to the next line, so the loop has no readLine of its own.
        IBone* child = readBone(depth + 1, failed);
        if (*failed) {
            // Each level releases its own bone while the failure passes upwards, so no half-built
            // branch is left behind.
            releaseKernelObject(bone);
            return nullptr;
        }
        if (!child) continue;
        // The tree component is made for the first child and found again for the later ones, so a
        // bone without children gets none from here.
        auto* tree = bone ? dynamic_cast<cObjectTreeComponent*>(bone->getComponent(OBJECT_TREE_COMPONENT)) : nullptr;
        if (bone && !tree) {
            tree = dynamic_cast<cObjectTreeComponent*>(getKernelObject(ClassID::OBJECT_TREE_COMPONENT));
            if (tree) bone->setComponent(OBJECT_TREE_COMPONENT, tree);
        }
        if (tree) tree->addChild(child);
        else releaseKernelObject(child);
    }
    if (ended) {
        releaseKernelObject(bone);
        return nullptr;
    }
    readLine();
    return bone;
}

void cKmfLoader::readKeys(IBone* bone, uint8_t channel, const char* closingTag)
{
    // Stops on the closing tag and leaves the caller to step past it. A null bone still has its
    // keys read over.
    while (readLine() && !beginsWith(closingTag)) {
        float time = 0.0f, value = 0.0f;
        int32_t frame = 0;
        if (contains("time=")) {
            const int32_t got = valueForm ? std::sscanf(current, "<key time= \"%f\" value= \"%f\" />", &time, &value)
                                          : std::sscanf(current, "<key time=%f value=%f />", &time, &value);
            if (got == 2 && bone) bone->addKey(channel, time, value);
        } else {
            const int32_t got = valueForm ? std::sscanf(current, "<key frame= \"%d\" value= \"%f\" />", &frame, &value)
                                          : std::sscanf(current, "<key frame=%d value=%f />", &frame, &value);
            // Frame numbers are scaled by 0.001 to give the key time, so frame 250 becomes 0.25.
            if (got == 2 && bone) bone->addKey(channel, float(frame) * 0.001f, value);
        }
    }
}

// Vertices are optional but must come before the polygons, because the indices are checked against
// the vertex table as they are read.
bool cKmfLoader::readMesh()
{
    readLine();
    if (!ended && beginsWith("<vertices >")) {
        readVertices();
        readLine();
    }
    bool ok = true;
    if (!ended && beginsWith("<polygons >")) {
        // Taken after the opening polygons line has been read, so seeking back makes the first
        // triangle line the next one.
        const int64_t start = file->tell();
        // Pass 0 raises nSurface, so the number before it is kept for both passes. If an earlier
        // mesh left 3 surfaces, this mesh starts at 3 each time.
        const uint8_t firstSurface = object->nSurface;
        pass = 0;
        ok = readPolygons(firstSurface);
        if (ok && file->seek(0, start) != 0) {
            KLOG_ERR(MODULE_BASE, "cKmfLoader::readMesh", "Cannot read the polygons of <%s> again", fileName);
            ok = false;
        }
        if (ok) {
            // Without this reset, an end of file met in pass 0 would make every read of pass 1
            // fail in spite of the seek.
            ended = false;
            pass = 1;
            ok = readPolygons(firstSurface);
        }
        if (ok) readLine();
    }
    // Ids start again at 0 in the next mesh, so the table is dropped even when the polygons
    // failed.
    freeVertices();
    return ok;
}

void cKmfLoader::readVertices()
{
    readLine();
    while (!ended && !beginsWith("</vertices >")) {
        if (beginsWith("<vertex ")) readVertex();
        readLine();
    }
}

void cKmfLoader::readVertex()
{
    int32_t id = 0;
    const int32_t got = valueForm ? std::sscanf(current, "<vertex id= \"%d\">", &id)
                                  : std::sscanf(current, "<vertex id=%d>", &id);
    if (got != 1) return;
    // Ids run from 0 with one element of many characters each: an id beyond
    // the file's size is no vertex of this file, and the table is not grown for it.
    if (id < 0 || uint32_t(id) >= fileSize) {
        KLOG_WRN(MODULE_BASE, "cKmfLoader::readVertex", "Vertex id %d out of range in <%s>", id, fileName);
        return;
    }
    // Ids may come in any order. With 2 records and id 4 the table grows to 5, and records 2 to 4
    // are zeroed, which gives them no weights and null arrays that realloc and free accept.
    if (uint32_t(id) >= nVertex) {
        vertices = static_cast<tVertex*>(std::realloc(vertices, sizeof(tVertex) * (size_t(id) + 1)));
        std::memset(vertices + nVertex, 0, sizeof(tVertex) * (size_t(id) + 1 - nVertex));
        nVertex = uint32_t(id) + 1;
    }
    // Taken only after the table has grown, since realloc may move the records.
    tVertex& vertex = vertices[id];
    float x = 0.0f, y = 0.0f, z = 0.0f;
    readLine();
    // Position and normal are each optional but are looked for in this order. A line with fewer
    // than three numbers leaves the record's values alone.
    if (!ended && beginsWith("<position ")) {
        const int32_t n = valueForm ? std::sscanf(current, "<position x= \"%f\" y= \"%f\" z= \"%f\"/>", &x, &y, &z)
                                    : std::sscanf(current, "<position x=%f y=%f z=%f/>", &x, &y, &z);
        if (n == 3) vertex.position[0] = x, vertex.position[1] = y, vertex.position[2] = z;
        readLine();
    }
    if (!ended && beginsWith("<normal ")) {
        const int32_t n = valueForm ? std::sscanf(current, "<normal x= \"%f\" y= \"%f\" z= \"%f\"/>", &x, &y, &z)
                                    : std::sscanf(current, "<normal x=%f y=%f z=%f/>", &x, &y, &z);
        if (n == 3) vertex.normal[0] = x, vertex.normal[1] = y, vertex.normal[2] = z;
        readLine();
    }
    while (!ended && !beginsWith("</vertex >")) {
        int32_t bone = 0;
        float weight = 0.0f;
        // The weight count has 8-bit range here, so weights past the 255th are read over and
        // dropped.
        if (beginsWith("<weight ") && vertex.nWeight < 255) {
            const int32_t n = valueForm
                                  ? std::sscanf(current, "<weight boneid= \"%d\" value= \"%f\" />", &bone, &weight)
                                  : std::sscanf(current, "<weight boneid=%d value=%f />", &bone, &weight);
            if (n == 2) {
                const size_t count = size_t(vertex.nWeight) + 1;
                vertex.boneIds = static_cast<int32_t*>(std::realloc(vertex.boneIds, sizeof(int32_t) * count));
                vertex.weights = static_cast<float*>(std::realloc(vertex.weights, sizeof(float) * count));
                vertex.boneIds[vertex.nWeight] = bone;
                vertex.weights[vertex.nWeight] = weight;
                ++vertex.nWeight;
            }
        }
        readLine();
    }
}

// Both passes must begin with identical counters, or pass 1 would put its triangles into other
// surfaces than those pass 0 filled. Surface index -1 means that none has started.
bool cKmfLoader::readPolygons(uint8_t firstSurface)
{
    surfaceOffset = firstSurface;
    materialId = 255;
    surfaceIndex = -1;
    surfaceVertexCount = 0;
    vertexBase = 0;
    while (readLine() && !beginsWith("</polygons >"))
        if (beginsWith("<triangle ") && !readPolygon()) return false;
    return true;
}

bool cKmfLoader::readPolygon()
{
    int32_t material = 0;
    const int32_t got = valueForm ? std::sscanf(current, "<triangle materialid= \"%d\">", &material)
                                  : std::sscanf(current, "<triangle materialid=%d>", &material);
    if (got != 1) return true;
    readLine();
    uint32_t corner = 0;
    while (!ended && !beginsWith("</triangle ")) {
        if (beginsWith("<index ")) {
            // Extra corners are ignored, not split into further triangles. The assertion is raised
            // in pass 0 only, so that the second reading does not repeat it.
            if (corner >= 3) {
                if (pass == 0) KASSERT_FAILED(MODULE_BASE, "cKmfLoader::readPolygon");
            } else if (!readIndex(uint8_t(material), corner)) {
                return false;
            }
            ++corner;
        }
        readLine();
    }
    return true;
}

cKmfGeometryTightPacked* cKmfLoader::currentGeometry()
{
    // surfaceIndex counts within this mesh and surfaceOffset within the object: offset 3 and index
    // 1 give surface 4. The cast below holds because startSurface stores no other geometry type.
    const int32_t index = int32_t(surfaceOffset) + surfaceIndex;
    if (surfaceIndex < 0 || index >= int32_t(object->nSurface)) return nullptr;
    return static_cast<cKmfGeometryTightPacked*>(object->surfaces[index].geometry);
}

bool cKmfLoader::startSurface(const char* name)
{
    static const char* method = "cKmfLoader::startSurface";
    // Loops over the surfaces use 8-bit counters, so one more surface would keep them from ending.
    if (object->nSurface == 255) {
        KLOG_ERR(MODULE_BASE, method, "More than 255 surfaces in <%s>", fileName);
        return false;
    }
    cBase* made = getKernelObject(ClassID::GEOMETRY);
    // The object comes from whichever factory is registered, so its type is checked before it is
    // stored, and one of another type is released.
    auto* geometry = dynamic_cast<cKmfGeometryTightPacked*>(made);
    if (!geometry) {
        releaseKernelObject(made);
        KLOG_ERR(MODULE_BASE, method, "No model geometry for <%s>", fileName);
        return false;
    }
    object->surfaces =
        static_cast<tSurface*>(std::realloc(object->surfaces, sizeof(tSurface) * (size_t(object->nSurface) + 1)));
    // realloc leaves the new slot uninitialised, so both fields are filled before the count takes
    // it in.
    object->surfaces[object->nSurface].name = duplicateString(name);
    object->surfaces[object->nSurface].geometry = geometry;
    ++object->nSurface;
    return true;
}

// Maps a vertex id of the file to a vertex of the current surface and then does the work of the
// pass. Counters move in both passes, but surfaces are created in pass 0 only; pass 1 walks
// through them again.
bool cKmfLoader::readIndex(uint8_t triangleMaterial, uint32_t corner)
{
    static const char* method = "cKmfLoader::readIndex";
    int32_t id = 0;
    const int32_t got = valueForm ? std::sscanf(current, "<index id= \"%d\">", &id)
                                  : std::sscanf(current, "<index id=%d>", &id);
    if (got != 1) {
        KLOG_ERR(MODULE_BASE, method, "Broken index at line %d of <%s>", lineCount, fileName);
        return false;
    }
    // A material id of 255 would otherwise leave the first triangle without a surface.
    if (surfaceIndex < 0 || triangleMaterial != materialId) {
        if (pass == 0 && !startSurface(triangleMaterial < nMaterialName ? materialNames[triangleMaterial] : nullptr))
            return false;
        // The finished surface's vertices are added before its count is cleared. If it used ids 0
        // to 5, the base becomes 6 and id 7 is local vertex 1 of the next surface.
        vertexBase += surfaceVertexCount;
        ++surfaceIndex;
        materialId = triangleMaterial;
        surfaceVertexCount = 0;
    }
    // Vertex ids must run surface after surface; one outside the current
    // surface names no vertex record.
    if (id < 0 || uint32_t(id) >= nVertex || uint32_t(id) < vertexBase) {
        KLOG_ERR(MODULE_BASE, method, "Index %d names no vertex of the surface at line %d of <%s>", id, lineCount,
                 fileName);
        return false;
    }
    // The check above keeps this unsigned subtraction from wrapping.
    uint32_t local = uint32_t(id) - vertexBase;
    // The count follows the highest local vertex seen, so vertices that no triangle has named yet
    // are included when a later one is used.
    if (local >= surfaceVertexCount) surfaceVertexCount = local + 1;

    // Flares are drawn one quad each and drafting strips six vertices each, so
    // such a surface splits into geometries of its own.
    if (!currentGeometry()) {
        KLOG_ERR(MODULE_BASE, method, "No surface for the index at line %d of <%s>", lineCount, fileName);
        return false;
    }
    const char* name = object->surfaces[surfaceOffset + surfaceIndex].name;
    const bool flare = name && std::strstr(name, "flare_");
    const bool drafting = name && std::strstr(name, "drafting_");
    // For a flare with base 0, id 4 raises the count to 5 and opens a new surface with base 4,
    // local vertex 0 and count 1. A drafting strip does the same at its seventh vertex.
    if ((surfaceVertexCount > 4 && flare) || (surfaceVertexCount > 6 && drafting)) {
        // name stays valid although startSurface may move the surface array, because only the
        // array is reallocated and not the strings it points to.
        if (pass == 0 && !startSurface(name)) return false;
        ++surfaceIndex;
        vertexBase += flare ? 4 : 6;
        if (uint32_t(id) < vertexBase) {
            KLOG_ERR(MODULE_BASE, method, "Index %d names no vertex of the surface at line %d of <%s>", id, lineCount,
                     fileName);
            return false;
        }
        local = uint32_t(id) - vertexBase;
        surfaceVertexCount = local + 1;
    }

    // Fetched again, since a split has moved surfaceIndex on to another geometry.
    cKmfGeometryTightPacked* geometry = currentGeometry();
    if (!geometry) {
        KLOG_ERR(MODULE_BASE, method, "No surface for the index at line %d of <%s>", lineCount, fileName);
        return false;
    }
    if (pass == 0) {
        // A vertex shared by several triangles comes through here once for each index that names
        // it, and its position, normal and weights are passed again each time.
        const tVertex& vertex = vertices[id];
        geometry->setVertexPosition(local, vertex.position[0], vertex.position[1], vertex.position[2]);
        geometry->addVertexNormal(local, vertex.normal[0], vertex.normal[1], vertex.normal[2]);
        for (uint8_t h = 0; h < vertex.nWeight; ++h)
            geometry->addVertexWeight(local, uint32_t(vertex.boneIds[h]), h, vertex.weights[h]);
        while (readLine() && !beginsWith("</index >")) {}
        return true;
    }

    // The triangle number is kept in a member because corners 1 and 2 arrive in later calls.
    if (corner == 0) triangle = geometry->addTriangle();
    readLine();
    geometry->addVertexToTriangle(triangle, corner, local);
    // A working copy that goes by pointer to the colour and UV calls, so an index written back by
    // one of them is the one the next call uses.
    uint32_t vertex = local;
    bool uvSeen = false;
    while (!ended && !beginsWith("</index >")) {
        if (withColours && contains("<vertexColor")) {
            float r = 0.0f, g = 0.0f, b = 0.0f;
            const int32_t n =
                valueForm ? std::sscanf(current, "<vertexColor r= \"%f\" g= \"%f\" b= \"%f\" />", &r, &g, &b)
                          : std::sscanf(current, "<vertexColor r=%f g=%f b=%f />", &r, &g, &b);
            if (n == 3) geometry->addVertexColor(triangle, corner, &vertex, r, g, b);
        } else if (withColours && contains("<uv")) {
            int32_t channel = 0;
            float u = 0.0f, v = 0.0f;
            const int32_t n = valueForm ? std::sscanf(current, "<uv id= \"%d\" u= \"%f\" v= \"%f\">", &channel, &u, &v)
                                        : std::sscanf(current, "<uv id=%d u=%f v=%f>", &channel, &u, &v);
            // Only the first UV of a corner is kept, and it goes to channel 0 whatever id the file
            // gives it.
            if (n == 3 && !uvSeen) {
                geometry->addUV(triangle, corner, &vertex, 0, u, v);
                uvSeen = true;
            }
        }
        readLine();
    }
    return true;
}

void cKmfLoader::readAnimation()
{
    char interpolation[INTERPOLATION_LENGTH + 2];
    if (std::sscanf(current, "<animation interpolation=%32s />", interpolation) != 1 ||
        !fits(interpolation, INTERPOLATION_LENGTH)) {
        KLOG_WRN(MODULE_BASE, "cKmfLoader::readAnimation", "Failed to parse animation!");
        return;
    }
    auto* frames = new tUVFrames();
    // One set of frames is kept per object, so a later animation replaces an earlier one. The new
    // set is attached before it is filled, which lets destroyKmfObject free it if the load fails
    // afterwards.
    freeUVFrames(object->uvFrames);
    object->uvFrames = frames;
    while (readLine() && !beginsWith("</animation ")) {
        if (!beginsWith("<frame ")) continue;
        float time = 0.0f, u = 0.0f, v = 0.0f;
        if (std::sscanf(current, "<frame time= \"%f", &time) != 1) continue;
        // The translate element has to be on the line right after the frame line, otherwise the
        // frame is dropped.
        readLine();
        // The triangle id is matched but not stored, and scanf does not count it, so two
        // conversions mean success.
        if (std::sscanf(current, "<translate triangleId= \"%*u\" u= \"%f\" v= \"%f\" />", &u, &v) != 2) continue;
        while (readLine() && !beginsWith("</frame ")) {}
        // The count stops at 65535; further frames are read over so that the loop still finds the
        // closing tag.
        if (frames->count == 0xFFFF) continue;
        const size_t grown = sizeof(tUVFrame) * (size_t(frames->count) + 1);
        frames->frames = static_cast<tUVFrame*>(std::realloc(frames->frames, grown));
        frames->frames[frames->count++] = {time, u, v};
    }
}

void cKmfLoader::freeVertices()
{
    // Also valid on an empty table, and the reset below makes repeated calls harmless; readMesh,
    // load and the destructor all come here.
    for (uint32_t i = 0; i < nVertex; ++i) {
        std::free(vertices[i].boneIds);
        std::free(vertices[i].weights);
    }
    std::free(vertices);
    vertices = nullptr;
    nVertex = 0;
}

void cKmfLoader::freeMaterialNames()
{
    for (uint8_t i = 0; i < nMaterialName; ++i) delete[] materialNames[i];
    std::free(materialNames);
    materialNames = nullptr;
    nMaterialName = 0;
}

// Builds the document in the order the reader expects: materials, then vertices, then polygons. It
// returns null for a null object or when no processor can be made.
IXmlProcessor* cKmfLoader::getKmf(tObject* loaded)
{
    static const char* method = "cKmfLoader::getKmf";
    if (!KCHECK(MODULE_BASE, method, loaded != NULL)) return nullptr;
    cBase* made = getKernelObject(ClassID::XML_PROCESSOR);
    auto* xml = dynamic_cast<IXmlProcessor*>(made);
    if (!xml) {
        releaseKernelObject(made);
        KLOG_ERR(MODULE_BASE, method, "No XML processor");
        return nullptr;
    }
    // The reader takes the first line for the header, so the document has one.
    xml->setVersion("1.0");
    IXmlProcessor::IXmlNode* root = xml->setRootNode("object");
    // This version selects the quoted templates when the document is read back.
    root->setPropertyString("version", "0.02a");
    for (uint8_t i = 0; i < loaded->nSurface; ++i) {
        if (!loaded->surfaces[i].name) continue;
        IXmlProcessor::IXmlNode* material = root->addChild("material");
        material->setPropertyInt("id", i);
        material->setPropertyString("name", loaded->surfaces[i].name);
    }
    IXmlProcessor::IXmlNode* mesh = root->addChild("mesh");
    IXmlProcessor::IXmlNode* vertexList = mesh->addChild("vertices");
    IXmlProcessor::IXmlNode* polygons = mesh->addChild("polygons");

    // A geometry's buffers are read only as far as its own vertices reach.
    auto vertexCountOf = [](IGeometry* geometry) {
        // Both loops below use this count, the smaller of the buffer length and the geometry's own
        // vertex count, so their bases agree.
        uint32_t count = geometry->getBufferLength(IGeometry::POSITION_BUFFER);
        if (auto* packed = dynamic_cast<cKmfGeometryTightPacked*>(geometry))
            if (packed->getVertexCount() < count) count = packed->getVertexCount();
        return count;
    };
    uint32_t base = 0;
    for (uint8_t s = 0; s < loaded->nSurface; ++s) {
        IGeometry* geometry = loaded->surfaces[s].geometry;
        if (!geometry) continue;
        const uint32_t count = vertexCountOf(geometry);
        const auto* positions = static_cast<const float*>(geometry->getBuffer(IGeometry::POSITION_BUFFER, 0));
        const auto* normals = static_cast<const float*>(geometry->getBuffer(IGeometry::NORMAL_BUFFER, 0));
        for (uint32_t v = 0; v < count && positions; ++v) {
            IXmlProcessor::IXmlNode* vertex = vertexList->addChild("vertex");
            // Ids run on across surfaces, as readIndex requires: after a surface of 4 vertices,
            // vertex 2 of the next one is written as id 6.
            vertex->setPropertyInt("id", int32_t(base + v));
            IXmlProcessor::IXmlNode* position = vertex->addChild("position");
            position->setPropertyFloat("x", positions[v * 3]);
            position->setPropertyFloat("y", positions[v * 3 + 1]);
            position->setPropertyFloat("z", positions[v * 3 + 2]);
            if (normals) {
                IXmlProcessor::IXmlNode* normal = vertex->addChild("normal");
                normal->setPropertyFloat("x", normals[v * 3]);
                normal->setPropertyFloat("y", normals[v * 3 + 1]);
                normal->setPropertyFloat("z", normals[v * 3 + 2]);
            }
        }
        // Added even when the surface has no positions to write, because the polygon loop adds the
        // same count and the ids must match.
        base += count;
    }

    base = 0;
    for (uint8_t s = 0; s < loaded->nSurface; ++s) {
        IGeometry* geometry = loaded->surfaces[s].geometry;
        if (!geometry) continue;
        const uint32_t count = vertexCountOf(geometry);
        const auto* indices = static_cast<const uint32_t*>(geometry->getBuffer(IGeometry::INDEX_BUFFER, 0));
        const uint32_t nIndex = geometry->getBufferLength(IGeometry::INDEX_BUFFER);
        const uint8_t nProperty = geometry->getNProperty();
        // Whole triangles only: 7 indices give two triangles, and the last index is left out.
        for (uint32_t t = 0; indices && t + 2 < nIndex; t += 3) {
            IXmlProcessor::IXmlNode* triangleNode = polygons->addChild("triangle");
            // The surface number serves as the material id, so neighbouring surfaces differ in it
            // and are read back as separate surfaces even if their names are equal.
            triangleNode->setPropertyInt("materialid", s);
            for (uint32_t c = 0; c < 3; ++c) {
                const uint32_t vertex = indices[t + c];
                IXmlProcessor::IXmlNode* index = triangleNode->addChild("index");
                index->setPropertyInt("id", int32_t(base + vertex));
                // The id is still written, but the properties of a vertex past the count are not
                // read from the buffers.
                if (vertex >= count) continue;
                for (uint8_t p = 0; p < nProperty; ++p) {
                    const uint8_t size = geometry->getBufferElementCount(IGeometry::PROPERTY_BUFFER, p);
                    const auto* values = static_cast<const float*>(geometry->getBuffer(IGeometry::PROPERTY_BUFFER, p));
                    if (!values) continue;
                    // Values lie one vertex after another, so vertex 3 of a buffer with 2 values
                    // each starts at value 6.
                    const float* at = values + size_t(vertex) * size;
                    // The number of values decides what a property is: four make a colour, of
                    // which the first three are written, and two make a UV pair.
                    if (size == 4) {
                        IXmlProcessor::IXmlNode* colour = index->addChild("vertexColor");
                        colour->setPropertyFloat("r", at[0]);
                        colour->setPropertyFloat("g", at[1]);
                        colour->setPropertyFloat("b", at[2]);
                    } else if (size == 2) {
                        IXmlProcessor::IXmlNode* uv = index->addChild("uv");
                        uv->setPropertyInt("id", 1);
                        uv->setPropertyFloat("u", at[0]);
                        uv->setPropertyFloat("v", at[1]);
                    } else {
                        KASSERT_FAILED(MODULE_BASE, method);
                    }
                }
            }
        }
        base += count;
    }
    return xml;
}

// Empties the object and resets it to its default state, so calling it again finds nothing to
// free. The struct itself stays with the caller, and null is accepted.
void destroyKmfObject(cKmfLoader::tObject* object)
{
    if (!object) return;
    delete[] object->name;
    delete[] object->scriptName;
    for (uint8_t i = 0; i < object->nSurface; ++i) {
        cKmfLoader::tSurface& surface = object->surfaces[i];
        // The name belongs to the surface entry and goes even when its geometry is left alone
        // below.
        delete[] surface.name;
        IGeometry* geometry = surface.geometry;
        // The shared stand-in for missing geometry belongs to the base services.
        if (!geometry || geometry->classId == ClassID::ERROR_GEOMETRY ||
            geometry == getKernelService(ClassID::ERROR_GEOMETRY) || dynamic_cast<cErrorGeometry*>(geometry))
            continue;
        // Asked even when the flag is clear: a geometry can still be on the
        // renderer's resource list then, which must not outlive it.
        if (IRenderResources* render = renderResources()) render->unbindGeometry(geometry);
        // Released only after the unbinding above, which still needs the geometry.
        releaseKernelObject(geometry);
    }
    // The surface array was grown with realloc, so it goes back through free and not delete.
    std::free(object->surfaces);
    if (object->rootBone) releaseKernelObject(object->rootBone);
    freeUVFrames(object->uvFrames);
    *object = cKmfLoader::tObject();
}

cBase* createKmfLoader()
{
    // Each call makes a loader with its own line, vertex table and counters, so loaders share no
    // reading state apart from the geometry factory that load swaps in the kernel.
    return new cKmfLoader();
}
