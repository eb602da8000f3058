#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"
#include "platform/math/vectormath.h"

class IMaterial;
class IObject;

// Draws ribbons through a ring of points: each point has a position, a normal
// and a colour, and strips of consecutive points become ribbons of a set
// width. A game may register its own kind under the same class ID.
class IPolygonEmitter : public IDependencyNode {
public:
    IPolygonEmitter() { classId = ClassID::POLYGON_EMITTER; }
    virtual void beginStrip() = 0;
    // The ring slot written.
    virtual int32_t addPoint(const Vector4& position, const Vector4& normal, const Vector4& color) = 0;
    virtual void clearPoint(int32_t index) = 0;
    virtual void setPointPosition(uint32_t index, const Vector4& position) = 0;
    virtual void setPointNormal(uint32_t index, const Vector4& normal) = 0;
    virtual void setPointColor(uint32_t index, const Vector4& color) = 0;
    virtual void setWidth(float width) = 0;
    virtual void setMaterial(IMaterial* material) = 0;
    virtual IObject* getObject() = 0;
    virtual void setControlScript(IDependencyNode* node) = 0;
};
