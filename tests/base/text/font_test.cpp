/*
 * Runs the font manager and its texts against a fake instance pool and a fake level that record
 * what they are asked for. A description written to a temporary folder is parsed, its characters
 * are registered with the pool as "material/object", and a text asks the level for one instance
 * per character it shows. Setters on a text only store values, and resolve then creates, places,
 * colours or hides the characters. The tests follow that path through both description formats,
 * the sharing, locking and release of objects, layout, and the reuse of instances.
 */
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/config/xmlprocessor.h"
#include "base/level/kbfloader.h"
#include "base/level/kmfloader.h"
#include "base/level/modelfixture.h"
#include "base/object/object.h"
#include "base/object/objecttreecomponent.h"
#include "base/resource/errorgeometry.h"
#include "base/resource/geometry.h"
#include "base/resource/tightpackedgeometry.h"
#include "base/scene/scenetestsupport.h"
#include "base/scene/transform.h"
#include "base/text/fontmanager.h"
#include "base/text/text.h"
#include "implementation/base/iinstancepool.h"
#include "implementation/base/ilevel.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/win32/filemanager.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

// Hands out ids in order from 100 and keeps a record of each object added or removed. It creates
// no instances, since the texts take theirs from the level.
class cFakeInstancePool : public IInstancePool {
public:
    void print() override {}
    void echo() override {}
    uint32_t addObject(const tObjectDescription& description, const char* fileName) override
    {
        keys.push_back(fileName);
        // A missing material name is kept as an empty string, because a std::string cannot be
        // built from null.
        materials.push_back(description.materialNames[0] ? description.materialNames[0] : "");
        geometries.push_back(description.geometries[0]);
        // Ids are never reused, so an object loaded again after a release gets a new one.
        return nextId++;
    }
    void removeObject(uint32_t id) override { released.push_back(int32_t(id)); }
    tObjectData* getObjectData(uint32_t) override { return nullptr; }
    IObject* createInstance(uint32_t, const char*, IObject*, cDependencyGraph*, int32_t, uint32_t, bool,
                            IRenderTarget**, ISpacePartitionManager*) override
    {
        return nullptr;
    }
    bool destroyInstance(IObject*) override { return false; }
    void setMaxDistance(uint32_t, float) override {}
    void setLodLevel(uint32_t, tLodLevelDesc*, float) override {}

    std::vector<std::string> keys, materials;
    // Borrowed pointers, to be read only while the font manager still holds the objects.
    std::vector<IGeometry*> geometries;
    std::vector<int32_t> released;
    uint32_t nextId = 100;
};

// Makes plain objects with a recording render component and tracks what is shown.
class cFakeLevel : public ILevel {
public:
    void print() override {}
    void echo() override {}
    // Hiding keeps the entry, so a hidden instance can be told from a released one, which leaves
    // the map.
    void hideObject(IObject* o, int32_t) override { shown[o] = false; }
    void showObject(IObject* o, int32_t) override { shown[o] = true; }
    IObject* createInstance(int32_t objectId, const char* name, IObject* owner) override
    {
        auto* o = createKernelObject<cObject>(ClassID::OBJECT);
        // The render component is there so that the colour a text sets can be read back.
        o->setComponent(OBJECT_RENDER_COMPONENT, new cFakeRenderComponent());
        created.push_back({objectId, name, owner});
        // A new instance counts as shown without a call to showObject.
        shown[o] = true;
        return o;
    }
    void releaseInstance(IObject* o) override
    {
        // The entry is removed while the pointer is still valid, so the map holds no released
        // object.
        shown.erase(o);
        ++nReleased;
        releaseKernelObject(o);
    }
    int visible() const
    {
        int n = 0;
        for (const auto& entry : shown) n += entry.second ? 1 : 0;
        return n;
    }

    struct tCreated {
        int32_t objectId;
        std::string name;
        IObject* owner;
    };
    std::vector<tCreated> created;
    std::map<IObject*, bool> shown;
    int nReleased = 0;
};

// A sets all the attributes, while B leaves out its glyph rectangle and offset. The note element
// looks like a character but has another tag, so it must not become one.
const char* kQuadFont = R"(<?xml version="1.0"?>
<font version="1.1" materialName="fontmat">
  <char ccode="65" objectName="A" posX="0.25" posY="0.5" uvSizeX="0.125" uvSizeY="0.25" sizeX="2" sizeY="3" advanceX="2" offsetX="0.5"/>
  <char ccode="66" objectName="B" sizeX="1" sizeY="1" advanceX="1"/>
  <note ccode="67" objectName="C"/>
</font>
)";

class Fonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The context has to exist before classes and services are registered, and the font
        // manager has to be registered before fonts() can fetch it for the folder.
        createKernelContext();
        using R = tRegistration;
        static const tKernelClassRow rows[] = {
            {ClassID::TRANSFORM, R::FACTORY, createTransform},
            {ClassID::OBJECT_TREE_COMPONENT, R::FACTORY, createObjectTreeComponent},
            {ClassID::OBJECT, R::FACTORY, createObject},
            {ClassID::GEOMETRY, R::FACTORY, createGeometry},
            {ClassID::XML_PROCESSOR, R::FACTORY, createXmlProcessor},
            {ClassID::TEXT, R::FACTORY, createText},
            {ClassID::FONT_MANAGER, R::SERVICE, createFontManager},
        };
        registerKernelClasses(rows);
        // The pool and the graph are members of the fixture, so the kernel only borrows them, and
        // TearDown clears the entries before they go.
        setKernelService(ClassID::INSTANCE_POOL, &pool);
        setKernelService(ClassID::DEPENDENCY_GRAPH, &graph);
        fonts()->setFontFolder(folder.path().c_str());
    }
    void TearDown() override
    {
        // Texts are destroyed through the font manager, so this must come before it is
        // unregistered. A test that destroys a text itself has to take it out of the list, or it
        // would be destroyed twice here.
        for (cText* t : texts) fonts()->destroyText(t);
        using R = tRegistration;
        // The classes go in the reverse order of their registration, with the font manager first,
        // while the pool and the graph are still there for it.
        static const tKernelShutdownRow rows[] = {
            {ClassID::FONT_MANAGER, R::SERVICE},  {ClassID::TEXT, R::FACTORY},
            {ClassID::XML_PROCESSOR, R::FACTORY}, {ClassID::GEOMETRY, R::FACTORY},
            {ClassID::OBJECT, R::FACTORY},        {ClassID::OBJECT_TREE_COMPONENT, R::FACTORY},
            {ClassID::TRANSFORM, R::FACTORY}};
        unregisterKernelClasses(rows);
        setKernelService(ClassID::INSTANCE_POOL, nullptr);
        setKernelService(ClassID::DEPENDENCY_GRAPH, nullptr);
        destroyKernelContext();
    }

    cFontManager* fonts() { return kernelService<cFontManager>(ClassID::FONT_MANAGER); }
    void writeFont(const std::string& name, const std::string& xml) { folder.write(name + ".xml", xml); }
    // Creates a text that is ready to resolve: it has the level to create instances with, and
    // TearDown will destroy it.
    cText* text(const char* font = "quad")
    {
        cText* t = fonts()->createText(font);
        t->setLevel(&level);
        texts.push_back(t);
        return t;
    }
    static float positionOf(IObject* o)
    {
        // The local matrix gives the position within the text, free of the text's own placement.
        return static_cast<cTransform*>(o->getTransform())->getLocalMatrix().getTranslation().x;
    }
    // The x of every shown instance of `code`, in pool order.
    std::vector<float> shownPositions(cText* t, char code)
    {
        std::vector<float> xs;
        // A pool also holds hidden instances kept for reuse, so count alone does not tell how many
        // characters are shown.
        const auto& p = t->getPool(uint8_t(code));
        for (uint32_t i = 0; i < p.count; ++i)
            if (p.items[i].inUse) xs.push_back(positionOf(p.items[i].object));
        return xs;
    }

    cTempFolder folder;
    cFakeInstancePool pool;
    cRecordingGraph graph;
    cFakeLevel level;
    std::vector<cText*> texts;
};

TEST_F(Fonts, QuadFontIsParsedAndItsCharactersRegistered)
{
    writeFont("quad", kQuadFont);
    fonts()->loadFont("quad");
    const tFont* f = fonts()->findFont("quad");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->newerFormat);
    EXPECT_STREQ(f->materialName, "fontmat");
    ASSERT_EQ(f->nCharacter, 2);
    const tFontCharacter* a = f->find('A');
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->advanceX, 2.0f);
    EXPECT_FLOAT_EQ(a->offsetX, 0.5f);
    EXPECT_EQ(f->find('C'), nullptr) << "only char elements are characters";
    // The key joins the font's material and the object's name, in the order of the description.
    EXPECT_EQ(pool.keys, (std::vector<std::string>{"fontmat/A", "fontmat/B"}));
    EXPECT_EQ(pool.materials[0], "fontmat");
    EXPECT_EQ(a->objectID, 100);

    // The quad of A: centred on the origin, cut from its glyph rectangle.
    auto* quad = dynamic_cast<cKmfGeometryTightPacked*>(pool.geometries[0]);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->getIndexCount(), 6u);
    ASSERT_EQ(quad->getVertexCount(), 4u);
    const float* position = quad->getAttribute(ATTRIBUTE_POSITION);
    const float* uv = quad->getAttribute(ATTRIBUTE_UV0);
    ASSERT_NE(position, nullptr);
    ASSERT_NE(uv, nullptr);
    // A is 2 wide and 3 high, so the corners lie at 1 and 1.5 either side of the origin.
    const float expectPosition[4][2] = {{-1, 1.5f}, {1, 1.5f}, {-1, -1.5f}, {1, -1.5f}};
    // The rectangle starts at (0.25, 0.5) and measures 0.125 by 0.25, so it ends at (0.375, 0.75).
    // The upper corners take the smaller v, as v grows downwards while y grows upwards.
    const float expectUv[4][2] = {{0.25f, 0.5f}, {0.375f, 0.5f}, {0.25f, 0.75f}, {0.375f, 0.75f}};
    for (int v = 0; v < 4; ++v) {
        // Positions take three floats per vertex and texture coordinates two.
        EXPECT_FLOAT_EQ(position[v * 3], expectPosition[v][0]) << v;
        EXPECT_FLOAT_EQ(position[v * 3 + 1], expectPosition[v][1]) << v;
        EXPECT_FLOAT_EQ(uv[v * 2], expectUv[v][0]) << v;
        EXPECT_FLOAT_EQ(uv[v * 2 + 1], expectUv[v][1]) << v;
    }
}

// The code 321 is 256 + 65, so its low 8 bits name 'A', the same as the second character's code.
TEST_F(Fonts, CodesAndOlderFormat)
{
    // Only the low 8 bits of a code count, and a later character takes the code over.
    writeFont("wide", R"(<font version="1.1" materialName="m"><char ccode="321" objectName="x" advanceX="1"/>
        <char ccode="65" objectName="y" advanceX="3"/></font>)");
    fonts()->loadFont("wide");
    const tFont* wide = fonts()->findFont("wide");
    ASSERT_NE(wide, nullptr);
    EXPECT_STREQ(wide->find('A')->objectName, "y");
    EXPECT_EQ(pool.keys, (std::vector<std::string>{"m/y"})) << "a character no code points to gets no object";

    // Without a version the older format is read: the first byte of "code", "sizeX" as the advance.
    LogScope log;
    writeFont("old", R"(<font name="oldmat" fixSize="0.5"><char code="A" objectName="a" sizeX="4" sizeY="2"/>
        <char objectName="nocode"/></font>)");
    fonts()->loadFont("old");
    const tFont* old = fonts()->findFont("old");
    ASSERT_NE(old, nullptr);
    EXPECT_FALSE(old->newerFormat);
    EXPECT_STREQ(old->materialName, "oldmat");
    EXPECT_FLOAT_EQ(old->fixSize, 0.5f);
    // The second element has no code to be found by, so it is not counted.
    EXPECT_EQ(old->nCharacter, 1);
    // The table maps a code to an index into the font's characters, and 'A' is the first.
    ASSERT_EQ(old->table['A'], 0);
    EXPECT_FLOAT_EQ(old->find('A')->advanceX, 4.0f);
    EXPECT_FLOAT_EQ(old->find('A')->sizeY, 2.0f);
}

// A character of the older format is a model of its own, "<material>/<object>"
// under the model folders: the binary model while it is not older than the
// text one and reads, else the text model; neither gives the error geometry.
TEST_F(Fonts, OlderFormatCharactersAreTheirModels)
{
    namespace fs = std::filesystem;
    cWin32FileManager files;
    files.setRootDirectory(folder.path().c_str());
    // The file manager and the error geometry are locals of this test, so both services are
    // cleared again at its end.
    setKernelService(ClassID::FILE_MANAGER, &files);
    cErrorGeometry errorGeometry;
    setKernelService(ClassID::ERROR_GEOMETRY, &errorGeometry);
    fonts()->setKmfModelFolder("objects");
    fonts()->setKbfModelFolder("objects");

    using namespace kmftext;
    // A model of n triangles in material m, so that each file tells itself apart.
    auto model = [](int n, const std::string& m) {
        std::string triangles;
        for (int t = 0; t < n; ++t) triangles += triangle(0, 0, 1, 2);
        return object(material(0, m) + mesh(row(0, 3), triangles));
    };
    auto binary = [&](const std::string& name, int n, const std::string& m) {
        // The binary model is made by loading a text model and saving it again. The scratch file
        // is overwritten by each call and lies outside the folder the font reads from.
        folder.write("scratch.kmf", model(n, m));
        cKmfLoader kmf;
        cKmfLoader::tObject* o = kmf.load("scratch.kmf");
        // ASSERT leaves only this lambda, so the test itself would run on.
        ASSERT_NE(o, nullptr);
        cKbfLoader kbf;
        EXPECT_TRUE(kbf.saveLoadedKmf(o, ("objects/glyphs/" + name + ".kbf").c_str(), nullptr));
        destroyKmfObject(o);
        delete o;
    };
    // The ages are counted back from one fixed moment, so they do not depend on how fast the files
    // are written.
    const auto now = fs::file_time_type::clock::now();
    auto age = [&](const std::string& file, int seconds) {
        fs::last_write_time(folder.path() + "/objects/glyphs/" + file, now - std::chrono::seconds(seconds));
    };
    folder.write("objects/glyphs/a.kmf", model(1, "ink_a"));
    folder.write("objects/glyphs/b.kmf", model(1, "ink_b"));
    // Written after the text model and given no set age. Even if both files had equal times the
    // binary one would win, as it only loses when it is older.
    binary("b", 2, "ink_b_binary"); // newer than its text model
    folder.write("objects/glyphs/c.kmf", model(1, "ink_c"));
    binary("c", 2, "ink_c_binary");
    age("c.kmf", 10), age("c.kbf", 20); // older than its text model
    folder.write("objects/glyphs/d.kmf", model(1, "ink_d"));
    folder.write("objects/glyphs/d.kbf", "not a model");
    age("d.kmf", 20), age("d.kbf", 10); // newer, but broken
    // There is no file at all for e, so it is the one that falls back to the error geometry.
    writeFont("old", R"(<font name="glyphs"><char code="A" objectName="a" sizeX="1"/><char code="B" objectName="b"/>
        <char code="C" objectName="c"/><char code="D" objectName="d"/><char code="E" objectName="e"/></font>)");
    LogScope log;
    fonts()->loadFont("old");

    EXPECT_EQ(pool.keys, (std::vector<std::string>{"glyphs/a", "glyphs/b", "glyphs/c", "glyphs/d", "glyphs/e"}));
    // The material comes from the model that was read, not from the font, which shows the file
    // chosen. The error geometry brings none.
    EXPECT_EQ(pool.materials, (std::vector<std::string>{"ink_a", "ink_b_binary", "ink_c", "ink_d", ""}));
    ASSERT_EQ(pool.geometries.size(), 5u);
    // Only b shows the two triangles of a binary model. The binary model of c has two as well, but
    // it is too old to be read.
    const uint32_t triangles[4] = {1, 2, 1, 1};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(pool.geometries[i], nullptr) << i;
        EXPECT_EQ(pool.geometries[i]->getBufferLength(IGeometry::INDEX_BUFFER), 3 * triangles[i]) << i;
    }
    EXPECT_EQ(pool.geometries[4], &errorGeometry);
    EXPECT_EQ(log->count("Failed to load geometry from <e>!"), 1u);
    const tFont* f = fonts()->findFont("old");
    ASSERT_NE(f, nullptr);
    for (char c = 'A'; c <= 'E'; ++c) EXPECT_EQ(f->find(uint8_t(c))->objectID, 100 + (c - 'A')) << c;
    EXPECT_FALSE(log->contains("ASSERT"));

    // A text of the font instances the models; the release gives every model
    // geometry back but the shared error geometry.
    cText* t = text("old");
    // One character with a model and one with the error geometry: both have an object id and are
    // instanced alike.
    t->setText("AE");
    t->resolve();
    ASSERT_EQ(level.created.size(), 2u);
    EXPECT_EQ(level.created[0].objectId, 100);
    EXPECT_EQ(level.created[1].objectId, 104);
    // The error geometry is a local shared through the kernel, so releasing it along with the
    // models would destroy an object the fonts do not own.
    fonts()->releaseUnlockedObjects();
    EXPECT_EQ(fonts()->getLoadedObjectCount(), 0u);
    setKernelService(ClassID::ERROR_GEOMETRY, nullptr);
    setKernelService(ClassID::FILE_MANAGER, nullptr);
}

TEST_F(Fonts, SampleDataFontLoads)
{
    LogScope log;
    fonts()->setFontFolder((sourceDir() + "/data/fonts").c_str());
    fonts()->loadFont("basic");
    const tFont* f = fonts()->findFont("basic");
    ASSERT_NE(f, nullptr);
    // Every printable character, lower case and quotes too (driver names, hints).
    EXPECT_EQ(f->nCharacter, 126 - 32 + 1);
    for (int c = 32; c <= 126; ++c) EXPECT_NE(f->find(uint8_t(c)), nullptr) << char(c);
    // There are 95 codes and 95 registered objects, so no two characters of this font share one.
    EXPECT_EQ(pool.keys.size(), size_t(126 - 32 + 1));
    EXPECT_EQ(log->count("ASSERT"), 0u);
    EXPECT_EQ(log->count("type is not"), 0u);
}

TEST_F(Fonts, BrokenDescriptionsAddNoUsableFont)
{
    LogScope log;
    fonts()->loadFont("missing");
    // The text breaks off inside an element, so parsing fails and, as with a missing file, no font
    // is added.
    writeFont("broken", "<font version=\"1.1\" materialName=\"m\"><char ccode=\"65\"");
    fonts()->loadFont("broken");
    EXPECT_EQ(fonts()->getFontCount(), 0);
    EXPECT_TRUE(log->contains("Failed to open file <"));
    EXPECT_TRUE(log->contains("Failed to parse font file <"));

    // This one parses, so the font is added, but without a material it gets no characters and
    // registers no objects.
    writeFont("nomaterial", R"(<font version="1.1"><char ccode="65" objectName="A" advanceX="1"/></font>)");
    fonts()->loadFont("nomaterial");
    const tFont* empty = fonts()->findFont("nomaterial");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->nCharacter, 0);
    EXPECT_TRUE(pool.keys.empty());

    cText* t = text("missing");
    EXPECT_TRUE(log->contains("Font not found <missing>!"));
    EXPECT_EQ(t->getFontIndex(), cText::NO_FONT);
    t->setText("AB");
    // A text without a font still resolves successfully and simply creates nothing, so callers
    // need no special case.
    EXPECT_TRUE(t->resolve());
    EXPECT_TRUE(level.created.empty());
}

TEST_F(Fonts, SharedObjectsLockingAndReload)
{
    writeFont("quad", kQuadFont);
    writeFont("same", kQuadFont);
    writeFont("other", R"(<font version="1.1" materialName="othermat"><char ccode="65" objectName="A"/></font>)");
    fonts()->loadFont("quad");
    fonts()->loadFont("same");
    fonts()->loadFont("other");
    // "quad" and "same" both ask for fontmat/A and fontmat/B, and "other" adds othermat/A, which
    // makes three objects with ids 100 to 102.
    EXPECT_EQ(pool.keys.size(), 3u) << "equal material and object names share one object";
    EXPECT_EQ(fonts()->findFont("same")->find('A')->objectID, fonts()->findFont("quad")->find('A')->objectID);

    // Two users lock the font; one letting go leaves the other's texts their objects.
    fonts()->setFontLocked("other", true);
    fonts()->setFontLocked("other", true);
    // Locks are counted: two taken and one given back leave one, so the release below passes over
    // this font.
    fonts()->setFontLocked("other", false);
    fonts()->releaseUnlockedObjects();
    EXPECT_EQ(pool.released, (std::vector<int32_t>{100, 101}));
    EXPECT_EQ(fonts()->getLoadedObjectCount(), 1u);

    // Loading again brings back only what was released.
    fonts()->loadFont("quad");
    // Three objects were registered before, and the two released ones are registered again, which
    // makes five. The next load finds them present and adds none.
    EXPECT_EQ(pool.keys.size(), 5u);
    fonts()->loadFont("quad");
    EXPECT_EQ(pool.keys.size(), 5u);

    LogScope log;
    fonts()->setFontLocked("nosuch", true);
    EXPECT_TRUE(log->contains("Font not found <nosuch>!"));
}

TEST_F(Fonts, CreateTextInsertsAndBindsTheFont)
{
    writeFont("quad", kQuadFont);
    writeFont("fixed", R"(<font version="1.1" materialName="m" fixSize="0.5">
        <char ccode="65" objectName="A" advanceX="3"/></font>)");
    fonts()->loadFont("quad");
    fonts()->loadFont("fixed");
    cText* t = text("fixed");
    // Indices follow the order of loading, so the second font has index 1.
    EXPECT_EQ(t->getFontIndex(), 1);
    EXPECT_FLOAT_EQ(t->getFixedAdvance(), 0.5f);
    EXPECT_TRUE(graph.has(t, t->getComponent(OBJECT_TREE_COMPONENT)));

    // The fixed advance wins over the character's own.
    t->setText("AA");
    t->resolve();
    // Each character stands in the middle of its advance: with 0.5 per character the centres are
    // 0.25 and 0.75. The character's own advance of 3 would have put them at 1.5 and 4.5.
    EXPECT_EQ(shownPositions(t, 'A'), (std::vector<float>{0.25f, 0.75f}));
    EXPECT_EQ(level.created[0].name, "font1.'A' char");
    EXPECT_EQ(level.created[0].objectId, fonts()->findFont("fixed")->find('A')->objectID);
    EXPECT_EQ(level.created[0].owner, t);

    fonts()->destroyText(t);
    // The text is already destroyed, so it must not be left for TearDown.
    texts.clear();
    // Destroying the text takes its graph link away and releases both character instances.
    EXPECT_TRUE(graph.links.empty());
    EXPECT_EQ(level.nReleased, 2);
}

class Texts : public Fonts {
protected:
    void SetUp() override
    {
        // The base fixture must be up first, as it provides the font manager and the folder used
        // below.
        Fonts::SetUp();
        writeFont("quad", kQuadFont);
        fonts()->loadFont("quad");
    }
};

TEST_F(Texts, AlignmentAndSpacingPlaceTheCharacters)
{
    // A advances 2 with an offset of 0.5, B advances 1.
    struct tCase {
        const char* string;
        int32_t alignment;
        float spacing;
        std::vector<float> a, b;
    };
    // In "AB", A is centred at 1 in its advance of 2, and B at 2 + 0.5 = 2.5, for a width of 3.
    // Centring shifts both by -1.5 and right alignment by -3. Spacing 2 puts a gap of 1 between
    // them. In "BA", A lies at 1 + 1 + 0.5 = 2.5 because its offset now counts.
    const tCase cases[] = {
        {"AB", cText::ALIGN_LEFT, 1.0f, {1.0f}, {2.5f}},
        {"AB", cText::ALIGN_CENTER, 1.0f, {-0.5f}, {1.0f}},
        {"AB", cText::ALIGN_RIGHT, 1.0f, {-2.0f}, {-0.5f}},
        {"AB", cText::ALIGN_CENTER, 2.0f, {-1.0f}, {1.5f}}, // width 4, laid out from -2
        {"BA", cText::ALIGN_LEFT, 1.0f, {2.5f}, {0.5f}},    // the offset only counts after the first
    };
    for (const tCase& c : cases) {
        // A new text for each case keeps instances of the previous one out of the result.
        cText* t = text();
        t->setText(c.string);
        t->setAlignment(c.alignment);
        t->setSpacing(c.spacing);
        t->resolve();
        // Exact comparison works because all these positions are multiples of 0.5, which a float
        // holds exactly.
        EXPECT_EQ(shownPositions(t, 'A'), c.a) << c.string << " " << c.alignment << " " << c.spacing;
        EXPECT_EQ(shownPositions(t, 'B'), c.b) << c.string << " " << c.alignment << " " << c.spacing;
    }
}

TEST_F(Texts, InstancesAreReusedThroughThePools)
{
    cText* first = text();
    cText* second = text();
    first->setText("AA");
    second->setText("AA");
    first->resolve();
    second->resolve();
    // Each text has pools of its own, so two texts showing "AA" need four instances in all.
    EXPECT_EQ(first->getPool('A').count, 2u);
    EXPECT_EQ(second->getPool('A').count, 2u);
    fonts()->destroyText(second);
    // The destroyed text was created last, so it is the one at the back of the list.
    texts.pop_back();

    first->setText("ABBA");
    first->resolve();
    // Four instances came from the two texts. "ABBA" reuses the first text's two A's and adds two
    // B's, which makes six.
    ASSERT_EQ(level.created.size(), 6u);
    first->setText("AB");
    first->resolve();
    // The second A and the second B are hidden, not released.
    EXPECT_EQ(level.visible(), 2);
    first->setText("ABBA");
    first->resolve();
    EXPECT_EQ(level.created.size(), 6u) << "hidden instances come back";
    EXPECT_EQ(level.visible(), 4);
    EXPECT_EQ(shownPositions(first, 'B'), (std::vector<float>{2.5f, 3.5f}));
}

TEST_F(Texts, ColourReachesEveryShownCharacter)
{
    cText* t = text();
    t->setColor(0.5f, 0.25f, 1.0f, 1.0f);
    t->setText("AB");
    t->resolve();
    auto colourOf = [&](char code) {
        // Takes the first instance of a code, so it may only be called once the text has resolved
        // with that character. The returned pointer leads to the component's own colour, which
        // lets the test change it.
        IObject* o = t->getPool(uint8_t(code)).items[0].object;
        return static_cast<cFakeRenderComponent*>(o->getComponent(OBJECT_RENDER_COMPONENT))->color;
    };
    EXPECT_FLOAT_EQ(colourOf('A')[0], 0.5f);
    EXPECT_FLOAT_EQ(colourOf('B')[1], 0.25f);

    // The same values leave the characters alone; a new alpha alone recolours them all.
    colourOf('A')[0] = 9.0f;
    t->setColor(0.5f, 0.25f, 1.0f, 1.0f);
    t->resolve();
    // The 9 written by hand survives, so an unchanged colour is not sent out again.
    EXPECT_FLOAT_EQ(colourOf('A')[0], 9.0f);
    t->setAlpha(0.5f);
    t->resolve();
    // The new alpha sends all four values to each character, which also overwrites the 9.
    EXPECT_FLOAT_EQ(colourOf('A')[0], 0.5f);
    EXPECT_FLOAT_EQ(colourOf('A')[3], 0.5f);
    EXPECT_FLOAT_EQ(colourOf('B')[3], 0.5f);
}

TEST_F(Texts, UnknownCharacterWarnsAndTakesNoRoom)
{
    LogScope log;
    cText* t = text();
    t->setText("AZB");
    t->resolve();
    EXPECT_TRUE(log->contains("No 'Z' character object found!"));
    EXPECT_EQ(t->getPool('Z').count, 0u);
    // B stands where it does in "AB", so the unknown character between them moved nothing.
    EXPECT_EQ(shownPositions(t, 'B'), (std::vector<float>{2.5f}));
}

TEST_F(Texts, LongStringsAreCut)
{
    cText* t = text();
    t->setText(std::string(130, 'B').c_str());
    // The first 127 characters are kept and the last three dropped.
    EXPECT_EQ(std::string(t->getText()), std::string(127, 'B'));
}

TEST_F(Texts, CornersFollowAlignmentAndPlacement)
{
    cText* t = text();
    t->setText("AB"); // width 3, height 3
    t->setPosition(Vector3(10.0f, 20.0f, 5.0f));
    t->resolve();
    // The corners run clockwise from the upper left: upper left, upper right, lower right. The
    // text starts at x = 10 and is 3 wide, and its height of 3 is spread evenly about y = 20.
    const Vector4* c = t->getCorners();
    EXPECT_FLOAT_EQ(c[0].x, 10.0f);
    EXPECT_FLOAT_EQ(c[0].y, 21.5f);
    EXPECT_FLOAT_EQ(c[2].x, 13.0f);
    EXPECT_FLOAT_EQ(c[2].y, 18.5f);
    EXPECT_FLOAT_EQ(c[2].z, 5.0f);

    t->setAlignment(cText::ALIGN_RIGHT);
    // The corners follow the new alignment without another resolve: right aligned, the text now
    // ends at x = 10 and starts at 7.
    c = t->getCorners();
    EXPECT_FLOAT_EQ(c[0].x, 7.0f);
    EXPECT_FLOAT_EQ(c[1].x, 10.0f);

    // Turned a quarter about z, the text's x axis points along world y.
    t->setAlignment(cText::ALIGN_CENTER);
    t->setRotation(Matrix3::rotationZ(1.5707963f));
    t->resolve();
    c = t->getCorners();
    // Centred, the upper right corner lies at (1.5, 1.5) in the text. The quarter turn takes it to
    // (-1.5, 1.5), and the position (10, 20) moves it to (8.5, 21.5).
    EXPECT_NEAR(c[1].x, 8.5f, 1e-5f);
    EXPECT_NEAR(c[1].y, 21.5f, 1e-5f);
}

TEST_F(Texts, TransformCannotBeReplaced)
{
    LogScope log;
    cText* t = text();
    ITransform* own = t->getTransform();
    // A text keeps the transform it was created with: the attempt is logged as a failed assertion
    // and the old transform stays in use.
    t->setTransform(nullptr);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
    EXPECT_EQ(t->getTransform(), own);
}

} // namespace
