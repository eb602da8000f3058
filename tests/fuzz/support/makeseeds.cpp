// Writes the seed inputs that the engine's own writers make: sound banks
// (from a small project, as the mixer tests build theirs) and a binary model
// (the sample box, saved as the model tests save it).
//   makeseeds <corpus folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/config/xmlprocessor.h"
#include "base/level/kbfloader.h"
#include "base/level/kmfloader.h"
#include "base/object/objecttreecomponent.h"
#include "base/resource/geometry.h"
#include "base/scene/bone.h"
#include "base/scene/transform.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/win32/filemanager.h"
#include "platform/xact/xactbuild.h"

namespace {

// The parent folders come first because opening an ofstream does not create them; binary mode
// keeps the bytes unchanged.
void put(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Repeats one 16-bit sample, low byte first whatever the host's byte order. 16384 is 0x4000 and
// gives 00 40; -8000 is 0xE0C0 and gives C0 E0. 96 frames make 192 bytes.
std::string pcm(int16_t value, uint32_t frames)
{
    std::string bytes;
    for (uint32_t i = 0; i < frames; ++i) {
        bytes.push_back(char(uint16_t(value) & 0xFF));
        bytes.push_back(char(uint16_t(value) >> 8));
    }
    return bytes;
}

void soundBanks(const std::filesystem::path& corpus)
{
    using namespace platform;
    tXactProject p;
    p.categories = {{"Global", -1, 1.0f}, {"Default", 0, 1.0f}};
    p.variables = {{"volume", false, false, 1.0f, 0.0f, 1.0f}, {"pitch", false, false, 0.0f, -12.0f, 12.0f}};
    p.rpcs = {{{{0, 0, {{0.0f, -20.0f, 0}, {1.0f, 0.0f, 1}}}, {1, 1, {{-12.0f, -12.0f, 0}, {12.0f, 12.0f, 3}}}}}};
    p.waves = {{"half", 1, 48000, 16, pcm(16384, 96)}, {"loop", 1, 24000, 16, pcm(-8000, 64), 8, 32}};
    p.sounds = {{1, 0.0f, 0.0f, 0, 0, {}, {{0, 0.0f, 0}}},
                {1, -6.0f, 2.0f, 0, 10, {0}, {{1, 0.0f, 255}}},
                {0xFFFF, 0.0f, -3.0f, 0, 0, {}, {{0, -3.0f, 2}, {1, 0.0f, 1}}}};
    p.cues = {{"plain", 0}, {"loop", 1}, {"twice", 2}};
    // Cue variables: volume 0.5, pitch 7.
    const std::string values("\0\0\0\x3f\0\0\xe0\x40", 8);
    // The order and the "@@" must match how xactbanks_fuzz.cpp splits its input: settings, wave
    // bank, sound bank, then four-byte floats. With two floats here, the first cue prepared takes
    // both as its variables 0 and 1, and later cues get none.
    put(corpus / "xactbanks" / "small", buildXactGlobalSettings(p) + "@@" + buildXactWaveBank(p) + "@@" +
                                            buildXactSoundBank(p) + "@@" + values);
}

// Loads the sample box from the source folder, saves it as a binary model in a scratch folder and
// copies that into the corpus. If the load or the save fails, no model seed is written.
void binaryModel(const std::filesystem::path& corpus, const std::string& sourceDir)
{
    const std::filesystem::path work = std::filesystem::temp_directory_path() / "korvane-makeseeds";
    std::filesystem::create_directories(work);
    createKernelContext();
    cWin32FileManager files;
    // The save below names its file just "box.kbf"; with this root it lands in the scratch folder,
    // where the ifstream picks it up.
    files.setRootDirectory(work.c_str());
    setKernelService(ClassID::FILE_MANAGER, &files);
    setKernelFactory(ClassID::GEOMETRY, createGeometry);
    setKernelFactory(ClassID::BONE, createBone);
    setKernelFactory(ClassID::TRANSFORM, createTransform);
    setKernelFactory(ClassID::OBJECT_TREE_COMPONENT, createObjectTreeComponent);
    setKernelFactory(ClassID::XML_PROCESSOR, createXmlProcessor);
    cKmfLoader kmf;
    cKbfLoader kbf;
    if (cKmfLoader::tObject* box = kmf.load((sourceDir + "/data/objects/sample_box.kmf").c_str())) {
        if (kbf.saveLoadedKmf(box, "box.kbf", nullptr)) {
            std::ifstream in(work / "box.kbf", std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // One byte of value 1 goes ahead of the model's own bytes.
            put(corpus / "kmf" / "sample_box.kbf", std::string(1, '\1') + bytes);
        }
        destroyKmfObject(box);
        delete box;
    }
    // The file manager is a local object, so the kernel has to let go of it before this function
    // returns.
    setKernelService(ClassID::FILE_MANAGER, nullptr);
    destroyKernelContext();
    std::filesystem::remove_all(work);
}

} // namespace

// Both folders are required: the corpus to write to, and the source folder that holds
// data/objects/sample_box.kmf. With either missing it returns 2 before writing anything.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: makeseeds <corpus folder> <source folder>\n");
        return 2;
    }
    soundBanks(argv[1]);
    binaryModel(argv[1], argv[2]);
    return 0;
}
