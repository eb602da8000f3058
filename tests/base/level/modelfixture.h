/*
 * Lets tests load kmf models from text they make up themselves. The fixture builds a kernel
 * context whose file manager reads from a temporary folder, so a test writes a file there and
 * loads it by the same name. Loaded records are collected in one list and freed at tear-down,
 * before the kernel context is destroyed. The text builders nest as strings: vertices and
 * triangles go into a mesh, and the object wrapper adds the XML header and the versioned root
 * element around the body it is given.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "base/config/xmlprocessor.h"
#include "base/level/kmfloader.h"
#include "base/object/objecttreecomponent.h"
#include "base/resource/geometry.h"
#include "base/resource/tightpackedgeometry.h"
#include "base/scene/bone.h"
#include "base/scene/transform.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/win32/filemanager.h"
#include "support/testfiles.h"

// A kernel context with a file manager over a fresh folder and the factories
// a model load makes objects with.
class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The context comes first because the service and the factories below are registered in
        // it.
        createKernelContext();
        files.setRootDirectory(folder.path().c_str());
        setKernelService(ClassID::FILE_MANAGER, &files);
        setKernelFactory(ClassID::GEOMETRY, createGeometry);
        setKernelFactory(ClassID::BONE, createBone);
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        setKernelFactory(ClassID::OBJECT_TREE_COMPONENT, createObjectTreeComponent);
        setKernelFactory(ClassID::XML_PROCESSOR, createXmlProcessor);
    }
    void TearDown() override
    {
        // Models go before the kernel context. destroyKmfObject leaves the record itself
        // allocated, hence the separate delete.
        for (cKmfLoader::tObject* o : loaded) {
            destroyKmfObject(o);
            delete o;
        }
        destroyKernelContext();
    }

    // Writes the text under the data root.
    void write(const std::string& name, const std::string& text) { folder.write(name, text); }
    // Loads and keeps the record for tear-down.
    cKmfLoader::tObject* load(const std::string& name)
    {
        cKmfLoader::tObject* o = kmf.load(name.c_str());
        // A failed load gives null and is not kept. A test must not delete a returned record,
        // since tear-down does.
        if (o) loaded.push_back(o);
        return o;
    }
    cKmfLoader::tObject* loadText(const std::string& name, const std::string& text)
    {
        write(name, text);
        return load(name);
    }
    static cKmfGeometryTightPacked* geometryOf(cKmfLoader::tObject* o, uint8_t surface)
    {
        // The cast is unchecked: the surface index must be in range and its geometry must be the
        // tight packed kind.
        return static_cast<cKmfGeometryTightPacked*>(o->surfaces[surface].geometry);
    }

    cTempFolder folder;
    cWin32FileManager files;
    cKmfLoader kmf;
    std::vector<cKmfLoader::tObject*> loaded;
};

// Small kmf texts, quoted form unless told.
namespace kmftext {

inline std::string header() { return "<?xml version=\"1.0\"?>\n"; }
inline std::string object(const std::string& body, const char* version = "1.0")
{
    return header() + "<object version=\"" + version + "\">\n" + body + "</object>\n";
}
inline std::string material(int id, const std::string& name)
{
    return "<material id=\"" + std::to_string(id) + "\" name=\"" + name + "\" />\n";
}
inline std::string vertex(int id, float x, float y, float z)
{
    return "<vertex id=\"" + std::to_string(id) + "\">\n<position x=\"" + std::to_string(x) + "\" y=\"" +
           std::to_string(y) + "\" z=\"" + std::to_string(z) + "\" />\n<normal x=\"0\" y=\"0\" z=\"1\" />\n</vertex>\n";
}
inline std::string triangle(int material, int a, int b, int c, const std::string& extra = "")
{
    std::string t = "<triangle materialid=\"" + std::to_string(material) + "\">\n";
    // The extra text is repeated inside each of the three index elements.
    for (int v : {a, b, c}) t += "<index id=\"" + std::to_string(v) + "\">\n" + extra + "</index>\n";
    return t + "</triangle>\n";
}
inline std::string mesh(const std::string& vertices, const std::string& polygons)
{
    return "<mesh>\n<vertices>\n" + vertices + "</vertices>\n<polygons>\n" + polygons + "</polygons>\n</mesh>\n";
}
// n vertices on a row, ids from `first`.
inline std::string row(int first, int n)
{
    std::string v;
    // The y value alternates so that three neighbouring vertices do not lie on one line: row(3, 2)
    // gives id 3 at (3, 0, 0) and id 4 at (4, 1, 0).
    for (int i = 0; i < n; ++i) v += vertex(first + i, float(first + i), float(i % 2), 0.0f);
    return v;
}

} // namespace kmftext
