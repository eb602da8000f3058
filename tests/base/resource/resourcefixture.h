#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/config/configloader.h"
#include "base/config/configreader.h"
#include "implementation/base/irenderresources.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/ishader.h"
#include "implementation/base/itexture.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/win32/filemanager.h"
#include "support/testfiles.h"

// A renderer that makes no device objects but keeps the flags as the real one
// does and records what it was asked.
struct cFakeRenderer : cBase, IRenderResources {
    cFakeRenderer() { classId = ClassID::RENDER; }
    void print() override {}
    void echo() override {}
    void bindTexture(ITexture* t) override { bind(t, "bindTexture"); }
    void unbindTexture(ITexture* t) override { unbind(t, "unbindTexture"); }
    void bindShader(IShader* s) override { bind(s, "bindShader"); }
    void unbindShader(IShader* s) override { unbind(s, "unbindShader"); }
    void bindGeometry(IGeometry* g) override { bind(g, "bindGeometry"); }
    void unbindGeometry(IGeometry* g) override { unbind(g, "unbindGeometry"); }
    void bindMaterial(IMaterial*) override { calls.push_back("bindMaterial"); }
    void unbindMaterial(IMaterial*) override { calls.push_back("unbindMaterial"); }

    void bind(IResource* r, const char* what)
    {
        calls.push_back(what);
        r->setRenderData(&record);
        r->setStateFlags(uint8_t(r->getStateFlags() | RESOURCE_BINDED));
    }
    void unbind(IResource* r, const char* what)
    {
        calls.push_back(what);
        if (!(r->getStateFlags() & RESOURCE_BINDED)) return;
        r->setRenderData(nullptr);
        r->setStateFlags(uint8_t(r->getStateFlags() & ~RESOURCE_BINDED));
    }
    size_t count(const std::string& what) const
    {
        size_t n = 0;
        for (const auto& c : calls) n += c == what;
        return n;
    }
    int record = 0;
    std::vector<std::string> calls;
};

// A kernel context whose file manager reads from a fresh temporary folder,
// with the config reader and loader the materials read their ini files through.
class cResourceServices {
public:
    cResourceServices()
    {
        createKernelContext();
        files.setRootDirectory(folder.path().c_str());
        setKernelService(ClassID::FILE_MANAGER, &files);
        setKernelFactory(ClassID::CONFIG_READER, createConfigReader);
        setKernelService(ClassID::CONFIG_LOADER, &configLoader);
    }
    ~cResourceServices() { destroyKernelContext(); }
    cResourceServices(const cResourceServices&) = delete;
    cResourceServices& operator=(const cResourceServices&) = delete;

    void useRenderer() { setKernelService(ClassID::RENDER, &renderer); }

    // Writes the bytes under the data root, making the folders on the way.
    std::string write(const std::string& name, const std::string& bytes)
    {
        makeParent(name);
        return folder.write(name, bytes);
    }
    // Runs ImageMagick's convert with the arguments, file names relative to the data root.
    bool convert(const std::string& arguments, const std::string& output)
    {
        makeParent(output);
        std::string command = "cd '" + folder.path() + "' && convert " + arguments + " '" + output + "' 2>/dev/null";
        return std::system(command.c_str()) == 0;
    }
    std::string read(const std::string& name) const { return readWholeFile(folder.file(name)); }

    cTempFolder folder;
    cWin32FileManager files;
    cConfigLoader configLoader;
    cFakeRenderer renderer;

private:
    void makeParent(const std::string& name)
    {
        size_t slash = name.find_last_of('/');
        if (slash == std::string::npos) return;
        std::string command = "mkdir -p '" + folder.file(name.substr(0, slash)) + "'";
        if (std::system(command.c_str()) != 0) return;
    }
};

inline bool haveConvert()
{
    return std::system("command -v convert >/dev/null 2>&1") == 0;
}

// Little-endian field writers for the containers the tests build.
inline void put16(std::string& s, uint32_t v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
inline void put32(std::string& s, uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}
