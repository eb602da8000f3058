// One draw's data: the geometry and its device streams, the light set turned
// into light slots, bones, UV offset, damage weights and motion history, the
// occlusion-query pass, and the two draw operations for meshes and debug lines.
#include <algorithm>
#include <cstring>

#include "base/scene/history.h"
#include "implementation/base/igeometry.h"
#include "implementation/kernel/log.h"
#include "render/win32/dx9/win32dx9render.h"

namespace {

// Three position floats followed by four colour floats, 28 bytes for a full line vertex.
constexpr uint32_t LINE_VERTEX_FLOATS = 7;

// Per-draw data that only shaders read needs a current shader to read it.
bool shaderPresent(IShader* shader, const char* method, int line)
{
    // The caller passes its own line number so that the log points at the call. The setters below
    // ignore the result and carry on, so a missing shader is reported but does not stop them.
    return logCheck(shader != nullptr, MODULE_RENDER, method, "activeMaterialData.shader != NULL", __FILE__, line);
}

} // namespace

// Makes a geometry current and binds its declaration, indices and stream 0, touching the device
// only when the render record changes. The draw operations rely on the pair it leaves behind,
// geometry and geometryRenderData.
void cWin32DX9Render::setGeometry(IGeometry* next)
{
    // The pointer alone decides, so setting the current geometry again does not reach the dirty
    // test below.
    if (next == geometry) return;
    // Clearing leaves the device streams bound but forgets the record, so the next geometry with a
    // record binds again.
    if (!next) {
        geometry = nullptr;
        geometryRenderData = nullptr;
        return;
    }
    // The upload comes before the record is read, so a record that it creates or replaces is the
    // one that gets bound.
    if (next->getBufferKind() == IGeometry::KIND_DYNAMIC && (next->getStateFlags() & RESOURCE_DIRTY))
        updateDynamicGeometry(next);
    void* record = next->getRenderData();
    if (!record) {
        IGeometry* errorGeometry = kernelService<IGeometry>(ClassID::ERROR_GEOMETRY);
        record = errorGeometry ? errorGeometry->getRenderData() : nullptr;
    }
    // Geometries that share a record, such as several falling back to the error geometry, do not
    // bind it twice. A null record is remembered too, and the draws test for it.
    if (record != geometryRenderData) {
        auto* data = static_cast<tGeometryRenderData*>(record);
        if (device && data) {
            device->SetVertexDeclaration(data->declaration);
            device->SetIndices(data->indexBuffer);
            device->SetStreamSource(0, data->vertexBuffer, 0, data->stride);
        }
        geometryRenderData = record;
    }
    geometry = next;
}

// Light set

void cWin32DX9Render::setLightData(cNearData* set)
{
    // Sets are compared by address, so values edited inside the current set are not noticed here.
    if (set == lightSet) return;
    // Without a set, visibility returns to full. The slots keep their old values, which is
    // harmless because the next set is stored with no comparison.
    if (!set) {
        lightSet = nullptr;
        visibility = 1.0f;
        queueConstant(CONST_VISIBILITY);
        return;
    }
    // While a set was current only values that differ reach the queue.
    const bool previous = lightSet != nullptr;
    // Copies n floats into the slot and queues the constant. Once a set was current, bytewise
    // equal values are dropped; the first set after none queues everything it stores, since the
    // slots may be stale.
    auto store = [&](float* slot, const float* value, size_t n, uint32_t constant) {
        if (previous && std::memcmp(slot, value, n * sizeof(float)) == 0) return;
        std::memcpy(slot, value, n * sizeof(float));
        queueConstant(constant);
    };
    auto colorOf = [](ILightComponent* light, float out[3]) {
        Vector4 c;
        light->getColor(&c);
        out[0] = c.x;
        out[1] = c.y;
        out[2] = c.z;
    };
    // The direction is the second row of the world matrix, elements 4 to 6; a light without a
    // matrix gives a zero vector.
    auto directionOf = [](ILightComponent* light, float out[3]) {
        const float* m = light->getWorldMatrix();
        for (int k = 0; k < 3; ++k) out[k] = m ? m[4 + k] : 0.0f;
    };
    // The position is the translation row, elements 12 to 14.
    auto positionOf = [](ILightComponent* light, float out[3]) {
        const float* m = light->getWorldMatrix();
        for (int k = 0; k < 3; ++k) out[k] = m ? m[12 + k] : 0.0f;
    };
    auto attenuationOf = [](ILightComponent* light, float out[3]) {
        Vector4 a = light->getAttenuation();
        out[0] = a.x;
        out[1] = a.y;
        out[2] = a.z;
    };
    // A missing array counts as no lights, and longer lists are cut to the slots available, so the
    // loops below need no further bounds test.
    const uint8_t nDistant = set->lights ? std::min(set->nLight, MAX_LIGHTS_PER_DRAW) : uint8_t(0);
    const uint8_t nPoint = set->pointLights ? std::min(set->nPointLight, MAX_LIGHTS_PER_DRAW) : uint8_t(0);
    float v[3];

    ILightComponent* first = nDistant ? set->lights[0] : nullptr;
    if (first && (!previous || first != distantLightSlots[0].light)) {
        distantLightSlots[0].light = first;
        directionOf(first, v);
        store(distantLightSlots[0].vector, v, 3, CONST_LIGHT1_VECTOR);
    }
    if (first && !previous) {
        colorOf(first, v);
        store(distantLightSlots[0].color, v, 3, CONST_LIGHT1_COLOR);
    }
    ILightComponent* firstPoint = nPoint ? set->pointLights[0] : nullptr;
    if (firstPoint && (!previous || firstPoint != pointLightSlots[0].light)) {
        pointLightSlots[0].light = firstPoint;
        colorOf(firstPoint, v);
        store(distantLightSlots[0].color, v, 3, CONST_LIGHT_COLOR);
    }

    for (uint8_t i = 0; i < nPoint; ++i) {
        ILightComponent* light = set->pointLights[i];
        tLightSlot& slot = pointLightSlots[i];
        if (!light || (previous && light == slot.light)) continue;
        slot.light = light;
        positionOf(light, v);
        // Point-light vectors have consecutive ids, whereas energy, colour and attenuation are
        // interleaved per light, hence the step of 3. For i = 2 the vector is at +2 and the energy
        // at +6 from the first light's id.
        store(slot.position, v, 3, CONST_POINT_LIGHT1_VECTOR + i);
        const float energy = light->getEnergy();
        store(&slot.energy, &energy, 1, CONST_POINT_LIGHT1_ENERGY + 3u * i);
        colorOf(light, v);
        store(slot.color, v, 3, CONST_POINT_LIGHT1_COLOR + 3u * i);
        attenuationOf(light, v);
        store(slot.attenuation, v, 3, CONST_POINT_LIGHT1_ATTENUATION + 3u * i);
    }

    store(&visibility, &set->visibility, 1, CONST_VISIBILITY);

    // The specular light feeds its own group; the first two others the two
    // distant-light groups, a third has no constants.
    uint32_t nOther = 0;
    // With lights A, B (specular), C and D, A feeds the first distant group, B the specular group
    // and C the second distant group, while D is skipped and its slot left alone.
    for (uint8_t j = 0; j < nDistant; ++j) {
        ILightComponent* light = set->lights[j];
        if (!light) continue;
        uint32_t group = CONST_SPECULAR_LIGHT_VECTOR;
        if (!light->isSpecular()) {
            if (nOther >= 2) continue;
            // Counting happens before the unchanged-light test, so a light that is skipped there
            // still occupies its group and the next one does not slide into it.
            group = nOther++ == 0 ? CONST_DISTANT_LIGHT1_VECTOR : CONST_DISTANT_LIGHT2_VECTOR;
        }
        tLightSlot& slot = distantLightSlots[j];
        if (previous && light == slot.light) continue;
        slot.light = light;
        directionOf(light, v);
        // The five constants of a group must stay consecutive: vector, position, energy, colour,
        // attenuation at offsets 0 to 4.
        store(slot.vector, v, 3, group);
        positionOf(light, v);
        store(slot.position, v, 3, group + 1);
        const float energy = light->getEnergy();
        store(&slot.energy, &energy, 1, group + 2);
        colorOf(light, v);
        store(slot.color, v, 3, group + 3);
        attenuationOf(light, v);
        store(slot.attenuation, v, 3, group + 4);
    }
    lightSet = set;
}

// Skin, damage, UV and history

void cWin32DX9Render::setSkinData(ISkinData* skin)
{
    // Only the pointer is kept and the bone constant queued; no matrices are copied here. Clearing
    // the skin queues nothing.
    if (skin == skinData) return;
    if (skin) {
        shaderPresent(activeShader, "cWin32DX9Render::setSkinData", __LINE__);
        queueConstant(CONST_MAT_BONE_WORLD);
    }
    skinData = skin;
}

// Works like the skin setter: a new pointer queues the weights, the same pointer or null does not.
void cWin32DX9Render::setDamageData(IDamageData* damage)
{
    if (damage == damageData) return;
    if (damage) {
        shaderPresent(activeShader, "cWin32DX9Render::setDamageData", __LINE__);
        queueConstant(CONST_DAMAGE_WEIGHTS);
    }
    damageData = damage;
}

// Copies the offset instead of relying on the pointer, and has no early return, so calling it
// again with the same object picks up an offset that has moved. Null queues a zero offset, which
// stops the previous draw's offset from carrying over.
void cWin32DX9Render::setUvData(IUvData* uv)
{
    uvData = uv;
    if (uv) {
        shaderPresent(activeShader, "cWin32DX9Render::setUvData", __LINE__);
        std::memcpy(uvValues, uv->offset, sizeof(uv->offset));
        // Written after the copy, so the fourth component is zero whatever the offset held.
        uvValues[3] = 0.0f;
    } else {
        std::memset(uvValues, 0, sizeof(uvValues));
    }
    queueConstant(CONST_UV_OFFSET);
}

// Supplies the previous world matrix and the stencil value used for motion. The same component is
// processed again on every call, because its matrices may have changed since.
void cWin32DX9Render::setHistoryComponent(IHistoryComponent* history)
{
    const char* method = "cWin32DX9Render::setHistoryComponent";
    if (!history) {
        if (activeShader) {
            // Previous equals current, meaning no motion, so world must already hold this draw's
            // matrix when null is passed.
            previousWorld = world;
            queueConstant(CONST_PREV_MAT_WORLD);
            stencilValue = 0.0f;
            queueConstant(CONST_STENCIL_VALUE);
        }
        historyComponent = nullptr;
        return;
    }
    const uint8_t stencilID = history->getStencilId();
    // The id indexes the matrix array and is therefore range-checked; id 0 stands for no motion
    // entry and fills no matrix.
    if (stencilID != 0 && KCHECK(MODULE_RENDER, method, stencilID < MAX_MOTION_BLUR_MATRICES)) {
        history->getMotionMatrix(&motionBlurMatrices[stencilID].m[0][0], &cameraMotionBlurMatrices[0].m[0][0],
                                 &cameraMotionBlurMatrices[1].m[0][0], &cameraMotionBlurMatrices[2].m[0][0]);
        // A high-water mark: id 3 raises it to 4, covering entries 0 to 3, and a later id 1 does
        // not lower it.
        if (motionBlurMatricesInUse < stencilID + 1) motionBlurMatricesInUse = uint8_t(stencilID + 1);
    }
    shaderPresent(activeShader, method, __LINE__);
    history->getRecordedMatrix(&previousWorld.m[0][0]);
    queueConstant(CONST_PREV_MAT_WORLD);
    stencilValue = float(stencilID);
    queueConstant(CONST_STENCIL_VALUE);
    historyComponent = history;
}

// Occlusion-query pass

void cWin32DX9Render::setQuery(uint8_t id)
{
    const char* method = "cWin32DX9Render::setQuery";
    if (id == activeQuery) return;
    // The setup runs only on entering the pass. Going from one query id to another just records
    // the id, and leaving with NO_QUERY restores none of these states here.
    if (id != NO_QUERY && activeQuery == NO_QUERY && device) {
        IDirect3DVertexBuffer9* queryStream = queryBuffer;
        KASSERT(MODULE_RENDER, method, queryStream != NULL);
        setAlphaTestEnable(false);
        setAlphaBlendEnable(false);
        // With colour and depth writes off but the depth test on, the points are tested against
        // the scene without altering it.
        setColorWriteEnable(0);
        setCullMode(1);
        setDepthBias(0.0f);
        setSlopeScaleDepthBias(0.0f);
        setZEnable(true);
        setZWriteEnable(false);
        if (queryPositionsChanged && queryStream) {
            void* data = nullptr;
            HRESULT hr = queryStream->Lock(0, 0, &data, D3DLOCK_DISCARD);
            KASSERT(MODULE_RENDER, method, SUCCEEDED(hr));
            if (SUCCEEDED(hr) && data) {
                // Each point is three floats, 12 bytes, matching the stream stride set below.
                std::memcpy(data, queryPositions, size_t(nQuery) * 12);
                hr = queryStream->Unlock();
                KASSERT(MODULE_RENDER, method, SUCCEEDED(hr));
            }
            queryPositionsChanged = 0;
        }
        // The query points are drawn by the fixed-function transforms.
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        // Stream 0 and the declaration are about to be replaced, so the remembered geometry
        // binding no longer describes the device.
        forgetGeometryStreams();
        device->SetVertexDeclaration(queryDeclaration);
        device->SetStreamSource(0, queryStream, 0, 12);
    }
    activeQuery = id;
}

// Draws

void cWin32DX9Render::renderMesh()
{
    // These blend modes have their own draw routines and leave before the geometry checks, which
    // apply to plain meshes only.
    switch (blendMode) {
    case 4: renderMeshPolygonEmitter(); return;
    case 16:
    case 17: renderMeshParticle(); return;
    case 19: renderMeshSparkEmitter(); return;
    default: break;
    }
    auto* data = static_cast<tGeometryRenderData*>(geometryRenderData);
    // Without any device record the streams hold another draw's buffers.
    if (!geometry || !device || !data) return;
    // Whole triangles only: 11 indices give 3, and the two left over are ignored.
    const uint32_t triangles = geometry->getBufferLength(IGeometry::INDEX_BUFFER) / 3;
    if (triangles == 0) return;
    // Dynamic geometry is drawn straight from the vertex stream, three vertices per triangle, with
    // the index length serving only as a count. Other kinds go through the index buffer.
    if (geometry->getBufferKind() == IGeometry::KIND_DYNAMIC) {
        const uint32_t first = geometry->getMinVertexIndex();
        // The vertices of a stand-in record may be fewer than this geometry's.
        D3DVERTEXBUFFER_DESC desc{};
        // From vertex 6, 10 triangles at stride 32 need (6 + 30) * 32 = 1152 bytes. The sum is
        // done in 64 bits so that large counts cannot wrap and pass the test.
        if (!data->vertexBuffer || data->stride == 0 || FAILED(data->vertexBuffer->GetDesc(&desc)) ||
            (uint64_t(first) + uint64_t(triangles) * 3) * data->stride > desc.Size) {
            KLOG_ERR(MODULE_RENDER, "cWin32DX9Render::renderMesh", "Draw past the vertex buffer skipped: %u triangles",
                     triangles);
            return;
        }
        device->DrawPrimitive(D3DPT_TRIANGLELIST, first, triangles);
    } else {
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, geometry->getMinVertexIndex(),
                                     geometry->getBufferLength(IGeometry::POSITION_BUFFER),
                                     geometry->getStartIndex(), triangles);
    }
}

// Draws debug lines by refilling one vertex buffer as often as needed. The geometry must already
// be current, since its record supplies the buffer and the bindings are not set here.
void cWin32DX9Render::doRenderIntermediate()
{
    const char* method = "cWin32DX9Render::doRenderIntermediate";
    auto* data = static_cast<tGeometryRenderData*>(geometryRenderData);
    if (!geometry || !device || !data || !data->vertexBuffer) return;
    // Here the index length is the number of lines itself, not of indices.
    const uint32_t lines = geometry->getBufferLength(IGeometry::INDEX_BUFFER);
    // Two points make a line, so a position length of 128 allows 64 lines per batch; 150 lines
    // then go out as 64, 64 and 22.
    const uint32_t batch = geometry->getBufferLength(IGeometry::POSITION_BUFFER) / 2;
    const auto* positions = static_cast<const float*>(geometry->getBuffer(IGeometry::POSITION_BUFFER, 0));
    // A vertex buffer below two points or without positions holds no line.
    if (lines == 0 || batch == 0 || !positions) return;
    const auto* colourSource = static_cast<const float*>(geometry->getBuffer(IGeometry::PROPERTY_BUFFER, 0));
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // One colour serves every line: the first four floats of the property buffer, or white if
    // there is none.
    const float* colour = colourSource ? colourSource : white;
    const uint32_t stride = data->stride;
    // Never writes past a vertex: a stride of 12 takes the position only, 28 or more takes the
    // colour too.
    const uint32_t floats = std::min(LINE_VERTEX_FLOATS, stride / 4);

    for (uint32_t done = 0; done < lines;) {
        const uint32_t d = std::min(lines - done, batch);
        void* locked = nullptr;
        // Discarding hands over fresh memory, so earlier batches still waiting to be drawn keep
        // their vertices.
        HRESULT hr = data->vertexBuffer->Lock(0, d * 2 * stride, &locked, D3DLOCK_DISCARD);
        KASSERT(MODULE_RENDER, method, SUCCEEDED(hr));
        if (FAILED(hr) || !locked) return;
        for (uint32_t k = 0; k < d * 2; ++k) {
            // The source index runs on across batches while the target restarts at 0. With done =
            // 64 and k = 1 the point begins at float (128 + 1) * 3 = 387.
            const float* p = positions + (size_t(done) * 2 + k) * 3;
            const float vertex[LINE_VERTEX_FLOATS] = {p[0], p[1], p[2], colour[0], colour[1], colour[2], colour[3]};
            std::memcpy(static_cast<uint8_t*>(locked) + size_t(k) * stride, vertex, floats * sizeof(float));
        }
        data->vertexBuffer->Unlock();
        device->DrawPrimitive(D3DPT_LINELIST, 0, d);
        done += d;
    }
}
