/*
 * Checks how a physics material turns setter calls and config text into its descriptor, and when
 * it asks to be uploaded to the scene again. Two flags carry this: configured, set once a value
 * setter has run, and applied, cleared when a value really changes. The first tests use a bare
 * material and set applied by hand in place of an upload. The PhysicsService test lets real passes
 * do the upload and looks at the scene's copy. The config tests write a file into a temporary
 * folder and load it into a material through a reader that the kernel factory makes.
 */
#include <cmath>
#include <string>

#include "base/config/configloader.h"
#include "base/config/configreader.h"
#include "base/config/physicsmaterialconfigresource.h"
#include "physics/physx/nphysicsmaterial.h"
#include "physicsfixture.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

using physicstest::cFakeComponent;
using physicstest::PhysicsService;

namespace {

TEST(PhysicsMaterial, ValueSettersMarkForReuploadOnlyOnAChange)
{
    // The applied field is the flag expected after the setter: true means the value equalled the
    // old one and no new upload is asked for.
    struct tCase {
        const char* what;
        void (*set)(cNPhysicsMaterial&);
        bool applied;
    };
    // The "as it is" rows rest on the defaults of a new material: static friction 0, anisotropy
    // off, direction (1, 0, 0). The w of 5 must not count as a change, because the descriptor's
    // direction has three components. NaN has to count as one.
    const tCase cases[] = {
        {"static friction as it is", [](cNPhysicsMaterial& m) { m.setStaticFriction(0.0f); }, true},
        {"dynamic friction changed", [](cNPhysicsMaterial& m) { m.setDynamicFriction(0.7f); }, false},
        {"restitution NaN", [](cNPhysicsMaterial& m) { m.setRestitution(NAN); }, false},
        {"anisotropy off as it is", [](cNPhysicsMaterial& m) { m.setAnisotropic(false); }, true},
        {"anisotropy on", [](cNPhysicsMaterial& m) { m.setAnisotropic(true); }, false},
        {"direction as it is", [](cNPhysicsMaterial& m) { m.setDirOfAnisotropy(Vector4(1, 0, 0, 5)); }, true},
        {"direction z changed", [](cNPhysicsMaterial& m) { m.setDirOfAnisotropy(Vector4(1, 0, 1, 0)); }, false},
        {"static friction V changed", [](cNPhysicsMaterial& m) { m.setStaticFrictionV(0.1f); }, false},
    };
    for (const tCase& c : cases) {
        cNPhysicsMaterial m;
        // Starts as if already uploaded, so a cleared flag can only come from the setter under
        // test.
        m.setApplied(true);
        EXPECT_FALSE(m.isConfigured());
        c.set(m);
        // Configured is set even by a setter that changes nothing, unlike the applied flag.
        EXPECT_TRUE(m.isConfigured()) << c.what;
        EXPECT_EQ(m.isApplied(), c.applied) << c.what;
    }

    cNPhysicsMaterial m;
    m.setAnisotropic(true);
    EXPECT_EQ(m.getDesc().flags, NxU32(NX_MF_ANISOTROPIC));
    m.setDirOfAnisotropy(Vector4(0, 0, 1, 0));
    EXPECT_EQ(m.getDesc().dirOfAnisotropy, NxVec3(0, 0, 1));
}

TEST(PhysicsMaterial, CombineModesAreKeptButReachTheDescriptorOnlyWhenKnown)
{
    cNPhysicsMaterial m;
    m.setApplied(true);
    // The number 3 maps to NX_CM_MAX and 1 to NX_CM_MIN. The unknown 7 is still returned by the
    // getter, while the descriptor stays at the minimum mode set just before it.
    m.setRestitutionCombineMode(3);
    EXPECT_EQ(m.getDesc().restitutionCombineMode, NX_CM_MAX);
    m.setFrictionCombineMode(1);
    m.setFrictionCombineMode(7);
    EXPECT_EQ(m.getFrictionCombineMode(), 7);
    EXPECT_EQ(m.getDesc().frictionCombineMode, NX_CM_MIN);
    // Neither marks the material configured or changed.
    EXPECT_FALSE(m.isConfigured());
    EXPECT_TRUE(m.isApplied());
}

TEST_F(PhysicsService, ACombineModeReachesTheSceneWithTheNextValueChange)
{
    cNPhysicsMaterial* bouncy = physics->getMaterial("bouncy");
    pass(0.0f);
    NxMaterialIndex before = bouncy->getMaterialIndex();
    // A combine mode leaves the applied flag alone, so the next pass has no reason to upload and
    // the scene still holds the average mode.
    bouncy->setRestitutionCombineMode(3);
    pass(0.0f);
    NxMaterialDesc scene;
    bouncy->getNxMaterial()->saveToDesc(scene);
    EXPECT_EQ(scene.restitutionCombineMode, NX_CM_AVERAGE);

    cFakeComponent owner;
    // Both balls are put on the old material index by hand. One is registered with an owner and
    // the other is only dropped, which shows whose shapes follow the material when it is uploaded
    // again.
    NxActor* ball = registerBall(&owner, NxVec3(0.0f, 5.0f, 0.0f));
    ball->getShapes()[0]->setMaterial(before);
    physics->dropBall(Vector3(3.0f, 5.0f, 0.0f), Vector3());
    NxActor* dropped = unregisteredActors().at(0);
    dropped->getShapes()[0]->setMaterial(before);

    // A changed restitution clears the applied flag. The pass then uploads the whole descriptor,
    // so the maximum mode set earlier arrives together with the 0.5.
    bouncy->setRestitution(0.5f);
    pass(0.0f);
    bouncy->getNxMaterial()->saveToDesc(scene);
    EXPECT_EQ(scene.restitutionCombineMode, NX_CM_MAX);
    EXPECT_EQ(scene.restitution, 0.5f);
    EXPECT_EQ(ball->getShapes()[0]->getMaterial(), bouncy->getMaterialIndex());
    // The ball is not in the registry, so it keeps the index it had.
    EXPECT_EQ(dropped->getShapes()[0]->getMaterial(), before);
}

class PhysicsMaterialConfig : public testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        // The resource gets its reader from this factory during load, so a test can take the
        // reader away by registering null.
        setKernelFactory(ClassID::CONFIG_READER, createConfigReader);
    }
    void TearDown() override { destroyKernelContext(); }

    // Rewrites the same file and reuses the same resource, so a second load in one test shows what
    // a file does to values that are already set.
    void load(const std::string& text, cBase* base)
    {
        resource.setFilename(folder.write("chasis.ini", text).c_str());
        resource.setBase(base);
        resource.load();
    }

    cTempFolder folder;
    cPhysicsMaterialConfigResource resource;
    cNPhysicsMaterial material;
};

TEST_F(PhysicsMaterialConfig, TheFileSetsValuesAndKnownCombineModes)
{
    // Set to 2 beforehand so that keeping the mode can be told apart from falling back to average,
    // which is 0.
    material.setFrictionCombineMode(2);
    load("anisotropy = 1\ndynamicFriction = 0.8\nstaticFriction = 0.9\nrestitution = 0.25\n"
         "dynamicFrictionV = 0.3\nstaticFrictionV = 0.35\ndirOfAnisotropyX = 0\ndirOfAnisotropyZ = 1\n"
         "frictionCombine = MAX\nrestitutionCombine = min\n",
         &material);
    const NxMaterialDesc& d = material.getDesc();
    EXPECT_TRUE(material.isConfigured());
    EXPECT_FALSE(material.isApplied());
    EXPECT_EQ(d.flags, NxU32(NX_MF_ANISOTROPIC));
    EXPECT_FLOAT_EQ(d.dynamicFriction, 0.8f);
    EXPECT_FLOAT_EQ(d.staticFriction, 0.9f);
    EXPECT_FLOAT_EQ(d.restitution, 0.25f);
    EXPECT_FLOAT_EQ(d.dynamicFrictionV, 0.3f);
    EXPECT_FLOAT_EQ(d.staticFrictionV, 0.35f);
    EXPECT_EQ(d.dirOfAnisotropy, NxVec3(0, 0, 1));
    // Upper case is not a mode name: the friction mode stays.
    EXPECT_EQ(material.getFrictionCombineMode(), 2);
    EXPECT_EQ(material.getRestitutionCombineMode(), 1);
    EXPECT_EQ(d.restitutionCombineMode, NX_CM_MIN);

    // Missing keys read as zero and "average"; only "anisotropy = 1" turns it on.
    load("anisotropy = 2\n", &material);
    EXPECT_EQ(material.getDesc().flags, 0u);
    EXPECT_EQ(material.getDesc().dynamicFriction, 0.0f);
    EXPECT_EQ(material.getDesc().dirOfAnisotropy, NxVec3(0, 0, 0));
    // A missing key resets the mode from 2 to 0, whereas the unknown name above left it at 2.
    EXPECT_EQ(material.getFrictionCombineMode(), 0);
}

TEST_F(PhysicsMaterialConfig, AnotherBaseOrNoReaderIsLoggedAndLeftAlone)
{
    // A component is a valid base but no material, so the load must log and stop.
    cFakeComponent stranger;
    LogScope log;
    load("dynamicFriction = 0.8\n", &stranger);
    EXPECT_TRUE(log->contains("No physics material to configure"));

    // Without a factory no reader can be made. The load reports a failed assertion and the
    // material stays unconfigured.
    setKernelFactory(ClassID::CONFIG_READER, nullptr);
    log->clear();
    load("dynamicFriction = 0.8\n", &material);
    EXPECT_TRUE(log->contains("configReader != NULL"));
    EXPECT_FALSE(material.isConfigured());
}

TEST_F(PhysicsMaterialConfig, TheLoaderMakesItForPhysicsMaterialFiles)
{
    cConfigLoader loader;
    // The loader picks the resource type from the path, here written with backslashes. The result
    // belongs to the caller, who gives it back through the kernel.
    IConfigResource* made = loader.load("ini\\physics_material\\chasis.ini");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<cPhysicsMaterialConfigResource*>(made), nullptr);
    releaseKernelObject(made);
}

} // namespace
