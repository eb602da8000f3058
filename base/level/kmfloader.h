#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

class IBone;
class IGeometry;
class ITextFile;
class IXmlProcessor;
class cKmfGeometryTightPacked;

// Reads kmf model texts (KMF_LOADER). The reader is line based, not an XML
// parser: every element stands on a line of its own and is recognised by the
// start of its tidied line and scanned with fixed templates.
class cKmfLoader : public cBase {
public:
    struct tSurface {
        char* name;          // material name, or null
        IGeometry* geometry; // a tight-packed geometry when read from a model file
    };
    struct tUVFrame {
        float time;
        float u;
        float v;
    };
    struct tUVFrames {
        tUVFrame* frames; // std::malloc'ed
        uint16_t count;
    };
    // The loaded model. Zero-filled when made (new tObject()), owned by the
    // caller and destroyed with destroyKmfObject; the caller then deletes it.
    struct tObject {
        char* name;
        char* scriptName;
        tSurface* surfaces; // std::malloc'ed, nSurface entries
        IBone* rootBone;
        tUVFrames* uvFrames;
        uint8_t nSurface;
    };

    cKmfLoader();
    ~cKmfLoader() override;
    cKmfLoader(const cKmfLoader&) = delete;
    cKmfLoader& operator=(const cKmfLoader&) = delete;
    void print() override {}

    // Null when the file cannot be opened or holds no usable object.
    virtual tObject* load(const char* fileName);
    // A new document describing the object; the caller saves and releases it.
    virtual IXmlProcessor* getKmf(tObject* object);

    const char* getHeaderVersion() const { return headerVersion; }

    // The working line holds a raw line of at most this many characters.
    static constexpr uint32_t MAX_RAW_LINE = 1022;

private:
    struct tVertex {
        float position[3];
        float normal[3];
        int32_t* boneIds;
        float* weights;
        uint8_t nWeight;
    };

    bool readLine();
    bool beginsWith(const char* tag) const;
    bool contains(const char* text) const;
    bool readObject();
    void readScript();
    bool readMaterial();
    bool readBones();
    IBone* readBone(uint32_t depth, bool* failed);
    void readKeys(IBone* bone, uint8_t channel, const char* closingTag);
    bool readMesh();
    void readVertices();
    void readVertex();
    bool readPolygons(uint8_t firstSurface);
    bool readPolygon();
    bool readIndex(uint8_t triangleMaterial, uint32_t corner);
    bool startSurface(const char* name);
    void readAnimation();
    void freeVertices();
    void freeMaterialNames();
    cKmfGeometryTightPacked* currentGeometry();

    tObject* object = nullptr;
    char** materialNames = nullptr;
    uint8_t nMaterialName = 0;
    tVertex* vertices = nullptr;
    uint32_t nVertex = 0;
    // Room for a raw line and the blanks tidying adds: at most one per character.
    char line[2 * (MAX_RAW_LINE + 2) + 4];
    const char* current = line;
    char* headerVersion = nullptr;
    ITextFile* file = nullptr;
    uint32_t surfaceVertexCount = 0;
    uint32_t vertexBase = 0;
    uint32_t triangle = 0;
    int32_t surfaceIndex = -1;
    uint8_t materialId = 255;
    uint8_t pass = 0;
    uint8_t withColours = 1;
    int32_t lineCount = 0;
    int32_t valueForm = 0;

    // Not part of the record the format describes: what keeps a hostile file bounded.
    bool ended = false;
    // The first surface of the mesh being read: a second mesh element in one
    // object numbers its surfaces after the first one's.
    uint8_t surfaceOffset = 0;
    uint32_t fileSize = 0;
    const char* fileName = nullptr;
};

// Frees everything the record holds (not the record itself).
void destroyKmfObject(cKmfLoader::tObject* object);

cBase* createKmfLoader();
