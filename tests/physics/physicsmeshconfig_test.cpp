/*
 * Checks how a mesh config file hands masses and materials to components by mesh name, and how its
 * binary cache stands in for the text file. Components are registered under names on a resource;
 * load then reads the lines and calls setMass and setMaterial on the matching ones. A material
 * named in a line comes from the physics service and is configured from its own file. The fixture
 * therefore registers the file manager, config loader and physics as kernel services before a test
 * loads anything.
 */
#include <string>

#include "base/config/configloader.h"
#include "base/config/configreader.h"
#include "base/config/physicsmeshconfigresource.h"
#include "kernel/win32/filemanager.h"
#include "physics/physx/nphysicsmaterial.h"
#include "physicsfixture.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

using physicstest::cFakeComponent;
using physicstest::PhysicsService;

namespace {

// Records what the config assigns. A mass of -1 and a null material mean that the setter was not
// called.
class cWeighedComponent : public cFakeComponent {
public:
    void setMass(float value) override { mass = value; }
    void setMaterial(cNPhysicsMaterial* m) override { material = m; }
    float mass = -1.0f;
    cNPhysicsMaterial* material = nullptr;
};

class PhysicsMeshConfig : public PhysicsService {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the physics object it makes is registered as a
        // service below.
        PhysicsService::SetUp();
        files.setRootDirectory(folder.path().c_str());
        setKernelService(ClassID::FILE_MANAGER, &files);
        setKernelService(ClassID::CONFIG_LOADER, &loader);
        setKernelService(ClassID::PHYSICS, physics.get());
        setKernelFactory(ClassID::CONFIG_READER, createConfigReader);
        write("ini/physics_material/chasis.ini", "dynamicFriction = 0.8\n");
    }
    void TearDown() override
    {
        // Takes physics out of the service table before the base fixture is torn down, so that no
        // lookup finds it after that.
        setKernelService(ClassID::PHYSICS, nullptr);
        PhysicsService::TearDown();
    }
    // Creates the folders up to the last slash and then the file. The name needs a slash: without
    // one the whole name would be taken as the folder.
    void write(const std::string& name, const std::string& text)
    {
        std::string folders = name.substr(0, name.find_last_of('/'));
        ASSERT_EQ(std::system(("mkdir -p '" + folder.file(folders) + "'").c_str()), 0);
        folder.write(name, text);
    }

    cTempFolder folder;
    cWin32FileManager files;
    cConfigLoader loader;
};

} // namespace

TEST_F(PhysicsMeshConfig, LinesGiveMassesAndMaterialsByMeshName)
{
    // Names match whatever their case, so the BODY line overrides the mass of both body components
    // but leaves the material from the first line. The block comment hides its line feed, which is
    // why the spoiler still gets the material written after it.
    write("ini/physics/cars/cars.ini",
          "body = material:chasis mass:1200 // the comment takes its line feed along\n"
          "wheel mass:20\n"
          "BODY mass:5\n"
          "spoiler mass:3 /* a block\ncomment */ material:chasis\n"
          "last mass:99");
    cWeighedComponent body, bodyAgain, wheel, spoiler, last;
    cPhysicsMeshConfigResource resource;
    resource.setFilename("ini/physics/cars/cars.ini");
    resource.addBaseNamed("body", &body);
    resource.addBaseNamed("Body", &bodyAgain);
    resource.addBaseNamed("wheel", &wheel);
    resource.addBaseNamed("spoiler", &spoiler);
    resource.addBaseNamed("last", &last);
    resource.load();

    EXPECT_FLOAT_EQ(body.mass, 5.0f); // the later line wins
    EXPECT_FLOAT_EQ(bodyAgain.mass, 5.0f);
    EXPECT_FLOAT_EQ(wheel.mass, -1.0f); // joined to the body's line by the comment
    EXPECT_FLOAT_EQ(spoiler.mass, 3.0f);
    EXPECT_FLOAT_EQ(last.mass, -1.0f); // no line feed: not read
    cNPhysicsMaterial* chasis = physics->getMaterial("chasis");
    EXPECT_EQ(body.material, chasis);
    EXPECT_EQ(spoiler.material, chasis);
    EXPECT_TRUE(chasis->isConfigured());
    EXPECT_FLOAT_EQ(chasis->getDesc().dynamicFriction, 0.8f);

    // The cache went to "ini_bin" and reads back to the same assignments.
    const std::string cache = readWholeFile(folder.file("ini_bin/physics/cars/cars.dat"));
    ASSERT_GT(cache.size(), 7u);
    EXPECT_EQ(cache.substr(0, 7), "KRV_INI");
    // The cache is put beside the place of the text file and the text file is removed, so the next
    // load can only get its values from the cache.
    write("ini/physics/cars/cars.dat", cache);
    ASSERT_EQ(std::remove(folder.file("ini/physics/cars/cars.ini").c_str()), 0);
    // A changed friction of 0.1 would show up below if the material file were read a second time.
    write("ini/physics_material/chasis.ini", "dynamicFriction = 0.1\n");
    cWeighedComponent again;
    cPhysicsMeshConfigResource cached;
    cached.setFilename("ini/physics/cars/cars.ini");
    cached.addBaseNamed("BODY", &again);
    cached.load();
    EXPECT_FLOAT_EQ(again.mass, 5.0f);
    EXPECT_EQ(again.material, chasis);
    // The material was configured once: its file is not read again.
    EXPECT_FLOAT_EQ(chasis->getDesc().dynamicFriction, 0.8f);
}

TEST(PhysicsMaterialInterface, IsTheSameAddressAsTheMaterial)
{
    cNPhysicsMaterial material;
    // Comparing with static_cast also covers a base class that lies at an offset inside the
    // material.
    EXPECT_EQ(physicsMaterialInterface(&material), static_cast<IPhysicsMaterial*>(&material));
}

TEST_F(PhysicsMeshConfig, MissingFilesChangeNothingAndTheLoaderMakesIt)
{
    cWeighedComponent body;
    cPhysicsMeshConfigResource resource;
    resource.setFilename("ini/physics/none/none.ini");
    resource.addBaseNamed("body", &body);
    // Neither a text file nor a cache exists here, so no setter is called and the mass stays at
    // its mark.
    resource.load();
    EXPECT_FLOAT_EQ(body.mass, -1.0f);

    IConfigResource* made = loader.load("ini/physics/cars/cars.ini");
    EXPECT_NE(dynamic_cast<cPhysicsMeshConfigResource*>(made), nullptr);
    releaseKernelObject(made);
    // The root name is followed by a backslash, the rest of the path keeps its forward slashes,
    // and the extension becomes dat.
    EXPECT_EQ(cPhysicsMeshConfigResource::cacheName("ini/physics/cars/cars.ini", "ini"), "ini\\physics/cars/cars.dat");
}
