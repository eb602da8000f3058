/*
 * Places a grid of orthographic shadow cameras over the main camera's view up to a given depth.
 * resolve() unprojects that volume, fits a light-aligned box around it, cuts it into slices at the
 * split distances and each slice into cells, then hands each cell to the next gray camera while
 * the pool lasts. setResolution() sizes the pool, which the white camera owns; gray cameras only
 * store what they are given. toWorld() and toBasis() convert between world space and a tBasis, and
 * a cell's coordinates are in its own slice's basis. Debug lines are drawn along the way when a
 * debug renderer is available.
 */
#include "render/camera/whitecamera.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "render/camera/cameracommon.h"
#include "render/lightcomponent.h"

namespace {

// Row-vector arithmetic on 16-float matrices (p' = p * M, A * B applies A
// first), the layout cameras hand to the renderer.
struct tMat4 {
    // Row i, column j is m[i * 4 + j], so a translation sits in m[12] to m[14].
    float m[16];
};

tMat4 multiply(const tMat4& a, const tMat4& b)
{
    tMat4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a.m[i * 4 + k] * b.m[k * 4 + j];
            r.m[i * 4 + j] = s;
        }
    return r;
}

tMat4 inverseOf(const float* values)
{
    // The transpose of an inverse is the inverse of the transpose, so the
    // column-major library inverse works on the row-vector layout unchanged.
    tMat4 r{};
    storeMatrix4(inverse(loadMatrix4(values)), r.m);
    return r;
}

// (x, y, z, 1) * M, divided by w when w is not zero.
Vector3 transformPoint(const tMat4& n, float x, float y, float z)
{
    float out[4];
    for (int j = 0; j < 4; ++j) out[j] = x * n.m[j] + y * n.m[4 + j] + z * n.m[8 + j] + n.m[12 + j];
    // An inverse projection can leave w other than 1, and the division turns the result back into
    // a point. A w of zero has no such point, so the undivided coordinates are returned instead of
    // infinities.
    if (out[3] != 0.0f) return Vector3(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
    return Vector3(out[0], out[1], out[2]);
}

Vector3 normalizeExact(const Vector3& v)
{
    float l = length(v);
    return l > 0.0f ? v * (1.0f / l) : v;
}

// A rotation held as its three rows.
struct tBasis {
    Vector3 row[3];
};

// p * B: the rotation's rows weighted by the point's coordinates.
Vector3 toWorld(const tBasis& b, const Vector3& p)
{
    return b.row[0] * p.x + b.row[1] * p.y + b.row[2] * p.z;
}

// p * inverse(B); the rows are orthonormal, so the inverse is the transpose.
Vector3 toBasis(const tBasis& b, const Vector3& p)
{
    return Vector3(dot(p, b.row[0]), dot(p, b.row[1]), dot(p, b.row[2]));
}

Matrix3 toMatrix3(const tBasis& b)
{
    return Matrix3(b.row[0], b.row[1], b.row[2]);
}

Vector3 intersectLinePlane(const Vector3& origin, const Vector3& direction, const Vector3& planePoint,
                           const Vector3& normal)
{
    // The line must not run parallel to the plane, or the divisor is zero. From y = 10 along (0,
    // -1, 0) to the plane y = 2, t is (2 - 10) / -1 = 8 and the point lands at y = 2.
    float t = dot(planePoint - origin, normal) / dot(normal, direction);
    return origin + direction * t;
}

// Corners for the depths (n, f) in the order (1,1,n), (1,1,f), (1,-1,n),
// (1,-1,f), (-1,1,n) ... ; in cut mode every near-far pair is moved onto the
// planes through the near and far centre with the normal `cut`.
void volumeCorners(const tMat4& n, float nearDepth, float farDepth, const Vector3* cut, Vector3* corners)
{
    static const float xy[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of a corner's index picks the depth, bit 1 the sign of y and bit 2 the sign of x,
        // which is the numbering addBoxLines() relies on.
        corners[i * 2] = transformPoint(n, xy[i][0], xy[i][1], nearDepth);
        corners[i * 2 + 1] = transformPoint(n, xy[i][0], xy[i][1], farDepth);
    }
    if (!cut) return;
    Vector3 nearCentre = transformPoint(n, 0.0f, 0.0f, nearDepth);
    Vector3 farCentre = transformPoint(n, 0.0f, 0.0f, farDepth);
    for (int i = 0; i < 4; ++i) {
        // The edge is taken before either corner is overwritten, so both intersections run along
        // the same line. Neighbouring slices have the same depth and the same normal at their
        // common end, so they meet on one plane.
        Vector3 a = corners[i * 2];
        Vector3 direction = corners[i * 2 + 1] - a;
        corners[i * 2] = intersectLinePlane(a, direction, nearCentre, *cut);
        corners[i * 2 + 1] = intersectLinePlane(a, direction, farCentre, *cut);
    }
}

Vector3 meanOfNearCorners(const Vector3* corners)
{
    return (corners[0] + corners[2] + corners[4] + corners[6]) * 0.25f;
}

// Rows (f, g, e): e along the light, f along the first edge of the corners
// projected onto the plane through `centre` across the light.
tBasis lightBasis(const Vector3* corners, const Vector3& centre, const Vector3& lightDirection)
{
    Vector3 e = normalizeExact(lightDirection);
    Vector3 projected[8];
    // Removing the part along e flattens the corners onto one plane, so an edge between two of
    // them is perpendicular to the light.
    for (int i = 0; i < 8; ++i) projected[i] = corners[i] - e * dot(corners[i] - centre, e);
    Vector3 f(0.0f, 0.0f, 0.0f);
    for (int i = 0; i + 1 < 8; ++i) {
        Vector3 d = projected[i + 1] - projected[i];
        // An edge parallel to the light shrinks to nothing when flattened, so the search goes on
        // to the next pair. If all the points coincide, f stays zero.
        if (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f) {
            f = normalizeExact(d);
            break;
        }
    }
    tBasis b;
    b.row[0] = f;
    b.row[1] = cross(e, f);
    b.row[2] = e;
    return b;
}

// The rotation about the light, in whole degrees, whose box around the
// corners has the smallest footprint; ties keep the smaller angle.
bool fitSmallestFootprint(const Vector3* corners, const tBasis& basis, tBasis* fitted, Vector3* minimum,
                          Vector3* maximum)
{
    float best = FLT_MAX;
    bool found = false;
    for (int degrees = 0; degrees < 90; ++degrees) {
        float a = float(degrees) * camera::PI / 180.0f;
        float c = std::cos(a), s = std::sin(a);
        tBasis m;
        // Turns the first two rows within their own plane while the light axis stays put. At 0
        // degrees m equals the given basis.
        m.row[0] = basis.row[0] * c + basis.row[1] * s;
        m.row[1] = basis.row[0] * -s + basis.row[1] * c;
        m.row[2] = basis.row[2];
        Vector3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (int i = 0; i < 8; ++i) {
            Vector3 p = toBasis(m, corners[i]);
            for (int k = 0; k < 3; ++k) {
                // fmin and fmax pass over NaN, so corners that are all NaN leave lo and hi at
                // their start values. The footprint then overflows to infinity, does not beat
                // best, and the function reports false.
                lo[k] = std::fmin(lo[k], p[k]);
                hi[k] = std::fmax(hi[k], p[k]);
            }
        }
        float footprint = (hi.x - lo.x) * 0.5f * ((hi.z - lo.z) * 0.5f);
        if (footprint < best) {
            best = footprint;
            *fitted = m;
            *minimum = lo;
            *maximum = hi;
            found = true;
        }
    }
    return found;
}

float clampDepth(float depth, float zDistance)
{
    // A NaN depth counts as the near plane. Other values are held between -1 and zDistance: with a
    // zDistance of 0.9, -3 becomes -1 and 2 becomes 0.9.
    if (std::isnan(depth)) return -1.0f;
    return std::fmin(std::fmax(depth, -1.0f), zDistance);
}

void sceneBounds(const Vector3* worldCorners, Vector4* centre, Vector4* halfExtents)
{
    *centre = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    *halfExtents = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    auto* manager = kernelService<ISpacePartitionManager>(ClassID::SPACE_PARTITION_MANAGER);
    if (!manager) return;
    Vector4 corners[8];
    for (int i = 0; i < 8; ++i) corners[i] = Vector4(worldCorners[i], 1.0f);
    // The white target is a shadow target: its content is the shadow tree's.
    manager->getVisibleBounds(corners, centre, halfExtents, true, 0);
}

// The twelve edges of a box whose eight corners are numbered by three bits,
// one an axis: every pair of corners that differ in one bit.
void addBoxLines(IIntermediateLineObject* lines, const Vector3* corners)
{
    if (!lines) return;
    for (int a = 0; a < 8; ++a)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(a & bit)) lines->addLine(Vector4(corners[a], 1.0f), Vector4(corners[a | bit], 1.0f));
}

// A box given in a basis by its minimum and maximum.
void addBasisBoxLines(IIntermediateLineObject* lines, const tBasis& basis, const Vector3& lo, const Vector3& hi)
{
    if (!lines) return;
    Vector3 corners[8];
    for (int c = 0; c < 8; ++c)
        corners[c] = toWorld(basis, Vector3((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z));
    addBoxLines(lines, corners);
}

// An axis-aligned box by its centre and half extents, as the scene queries give it.
void addBoundsLines(IIntermediateLineObject* lines, const Vector4& centre, const Vector4& half)
{
    if (!lines) return;
    const Vector3 c(centre.x, centre.y, centre.z), h(half.x, half.y, half.z);
    tBasis identity;
    identity.row[0] = Vector3(1.0f, 0.0f, 0.0f);
    identity.row[1] = Vector3(0.0f, 1.0f, 0.0f);
    identity.row[2] = Vector3(0.0f, 0.0f, 1.0f);
    addBasisBoxLines(lines, identity, c - h, c + h);
}

// Depth comes out as z * sz + 0.5: with a half depth of 10 and an sz of 1/20, -10 goes to 0 and 10
// to 1, while x and y stay centred on 0.
void orthographic(float* m, float sx, float sy, float sz)
{
    std::memset(m, 0, sizeof(float) * 16);
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
    m[14] = 0.5f;
    m[15] = 1.0f;
}

} // namespace

// ---- gray camera

cGrayCamera::cGrayCamera()
{
    classId = ClassID::CAMERA_GRAY;
    transform = camera::createCameraTransform(worldMatrix, "cGrayCamera::cGrayCamera");
}

cGrayCamera::~cGrayCamera()
{
    camera::releaseCameraTransform(transform, worldMatrix);
}

bool cGrayCamera::resolve()
{
    // Placement and projection are pushed in by the white camera, so there is nothing to derive
    // here.
    valid = 1;
    return true;
}

float cGrayCamera::getShadowZBias()
{
    return shadowZBias;
}

void cGrayCamera::setProjection(const float* matrix)
{
    std::memcpy(projection, matrix, sizeof(projection));
}

// ---- white camera

cWhiteCamera::cWhiteCamera()
{
    classId = ClassID::CAMERA_WHITE;
    transform = camera::createCameraTransform(worldMatrix, "cWhiteCamera::cWhiteCamera");
}

cWhiteCamera::~cWhiteCamera()
{
    debugRender.release();
    // The gray cameras were allocated in setResolution() and belong to this object, so pointers
    // obtained from getGrayCamera() end here.
    for (cGrayCamera* gray : grayCameras) delete gray;
    camera::releaseCameraTransform(transform, worldMatrix);
}

void cWhiteCamera::setSplitDistance(float depth, uint8_t index)
{
    if (!KCHECK(MODULE_RENDER, "cWhiteCamera::setSplitDistance", index < MAX_SPLITS)) return;
    splitDistances[index] = depth;
}

void cWhiteCamera::setZDistance(float depth)
{
    zDistance = depth;
}

void cWhiteCamera::setShadowZBias(float bias, uint8_t index)
{
    if (!KCHECK(MODULE_RENDER, "cWhiteCamera::setShadowZBias", index < MAX_SPLITS)) return;
    shadowZBiases[index] = bias;
}

void cWhiteCamera::setMainCamera(ICamera* camera)
{
    mainCamera = camera;
}

void cWhiteCamera::setResolution(uint8_t x, uint8_t y, uint8_t z)
{
    static const char* method = "cWhiteCamera::setResolution";
    if (x == resolutionX && y == resolutionY && z == resolutionZ) return;
    // Slices take the split distances pairwise (ten entries, so at most nine
    // slices along x or y), and readers walk the grid with 8-bit indices.
    if (!KCHECK(MODULE_RENDER, method, x >= 1 && y >= 1 && z >= 1)) return;
    if (!KCHECK(MODULE_RENDER, method, x < MAX_SPLITS && y < MAX_SPLITS)) return;
    // A grid of 8 by 8 by 4 makes 256 and is refused, while 8 by 8 by 3 makes 192 and passes.
    if (!KCHECK(MODULE_RENDER, method, int(x) * int(y) * int(z) <= 255)) return;
    size_t count = size_t(x) * y * z;
    // Shrinks from the back, so cameras with a lower index survive; pointers to the removed ones
    // become invalid.
    while (grayCameras.size() > count) {
        delete grayCameras.back();
        grayCameras.pop_back();
    }
    while (grayCameras.size() < count) {
        auto* gray = new (std::nothrow) cGrayCamera();
        // After a failed allocation the pool is smaller than the grid stored below, which is why
        // getGrayCamera() and resolve() also test the pool's size.
        if (!KCHECK(MODULE_RENDER, method, gray != NULL)) break;
        grayCameras.push_back(gray);
    }
    resolutionX = x;
    resolutionY = y;
    resolutionZ = z;
}

void cWhiteCamera::getResolution(uint8_t* x, uint8_t* y, uint8_t* z)
{
    if (x) *x = resolutionX;
    if (y) *y = resolutionY;
    if (z) *z = resolutionZ;
}

void cWhiteCamera::setLight(cLightComponent* lightComponent)
{
    light = lightComponent;
}

cGrayCamera* cWhiteCamera::getGrayCamera(uint8_t x, uint8_t y, uint8_t z)
{
    // x runs fastest, then y, then z. In a 4 by 2 by 1 grid, (1, 1, 0) is (0 + 1) * 4 + 1 = 5.
    size_t index = (size_t(resolutionY) * z + y) * resolutionX + x;
    if (x >= resolutionX || y >= resolutionY || z >= resolutionZ || index >= grayCameras.size()) return nullptr;
    return grayCameras[index];
}

void cWhiteCamera::takeDebugLines()
{
    IIntermediateRender* render = debugRender.acquire("WhiteCamera");
    if (!render) {
        // Without a debug renderer the pointers are cleared, and the line helpers return at once
        // on null.
        redLines = greenLines = blueLines = nullptr;
        return;
    }
    // The line objects are fetched and coloured when the renderer has just been made; later passes
    // reuse them.
    if (debugRender.takeMade()) {
        redLines = render->getLineObject();
        greenLines = render->addLineObject();
        blueLines = render->addLineObject();
        if (redLines) redLines->setColor(1.0f, 0.0f, 0.0f, 1.0f);
        if (greenLines) greenLines->setColor(0.0f, 1.0f, 0.0f, 1.0f);
        if (blueLines) blueLines->setColor(0.0f, 0.0f, 1.0f, 1.0f);
    }
    for (IIntermediateLineObject* lines : {redLines, greenLines, blueLines})
        if (lines) lines->clear();
}

bool cWhiteCamera::resolve()
{
    // Without a main camera the pass returns false yet marks itself valid, and the gray cameras
    // keep their last placement.
    if (!mainCamera) {
        valid = 1;
        return false;
    }
    takeDebugLines();

    tMat4 w;
    std::memcpy(w.m, mainCamera->getViewMatrix(), sizeof(w.m));
    const float* p = mainCamera->getProjectionMatrix(UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT, UNSET_FLOAT);
    // Undoes the projection first and then applies the camera's placement, which takes clip-space
    // corners straight to world space. The main camera must supply both matrices.
    tMat4 n = multiply(inverseOf(p), w);

    Vector3 corners[8];
    volumeCorners(n, -1.0f, zDistance, nullptr, corners);
    Vector3 centre = meanOfNearCorners(corners);
    if (redLines) {
        addBoxLines(redLines, corners);
        // The whole volume's scene content is asked for only to be shown.
        Vector4 sceneCentre, sceneHalf;
        sceneBounds(corners, &sceneCentre, &sceneHalf);
        addBoundsLines(redLines, sceneCentre, sceneHalf);
    }

    Vector3 lightDirection(0.0f, -1.0f, 0.0f);
    // The light shines against row 1 of its world matrix, hence the sign. Without a light the
    // direction is straight down.
    if (light) lightDirection = camera::matrixRow(light->getWorldMatrix(), 1) * -1.0f;

    tBasis m0;
    Vector3 minimum, maximum;
    // Without a usable box the gray cameras keep what the previous pass gave them, and the pass
    // still counts as done.
    if (!fitSmallestFootprint(corners, lightBasis(corners, centre, lightDirection), &m0, &minimum, &maximum)) {
        valid = 1;
        return true;
    }
    Vector3 h = (maximum - minimum) * 0.5f;
    addBasisBoxLines(greenLines, m0, minimum, maximum);

    int slices, cells;
    // The longer side of the box gets the larger count. With a resolution of 4 by 2, a box wider
    // in x is cut into 4 slices of 2 cells, otherwise into 2 slices of 4, so the total of 8 holds
    // either way.
    if (h.x > h.y) {
        slices = resolutionX > resolutionY ? resolutionX : resolutionY;
        cells = resolutionX < resolutionY ? resolutionX : resolutionY;
    } else {
        slices = resolutionX < resolutionY ? resolutionX : resolutionY;
        cells = resolutionX > resolutionY ? resolutionX : resolutionY;
    }

    static const float zero[16] = {};
    // All projections are zeroed first, so a camera that gets no cell in this pass does not keep
    // an old matrix.
    for (cGrayCamera* gray : grayCameras) gray->setProjection(zero);
    nextGrayCamera = 0;
    // Starts inverted, so that the first cell sets both ends and the test after the loops can
    // recognise a pass without cells.
    for (int k = 0; k < 3; ++k) {
        boundsMin[k] = FLT_MAX;
        boundsMax[k] = -FLT_MAX;
    }

    const Vector3 cut = m0.row[0];
    const Vector3 horizontal(0.0f, 1.0f, 0.0f);
    for (int i = 0; i < slices && i + 1 < MAX_SPLITS; ++i) {
        float nearDepth = clampDepth(splitDistances[i], zDistance);
        float farDepth = clampDepth(splitDistances[i + 1], zDistance);
        Vector3 sliceCorners[8];
        volumeCorners(n, nearDepth, farDepth, &cut, sliceCorners);
        Vector3 sliceCentre = meanOfNearCorners(sliceCorners);
        addBoxLines(redLines, sliceCorners);
        tBasis mi;
        Vector3 sliceMin, sliceMax;
        // A slice that cannot be fitted is left out and uses up no gray camera.
        if (!fitSmallestFootprint(sliceCorners, lightBasis(sliceCorners, sliceCentre, lightDirection), &mi,
                                  &sliceMin, &sliceMax))
            continue;
        Vector3 sliceHalf = (sliceMax - sliceMin) * 0.5f;
        addBasisBoxLines(greenLines, mi, sliceMin, sliceMax);

        for (int j = 0; j < cells; ++j) {
            Vector3 half(sliceHalf.x, sliceHalf.y / float(cells), sliceHalf.z);
            // With a sliceHalf.y of 6 and 3 cells, half.y is 2 and the centres lie 2, 6 and 10
            // above sliceMin.y.
            Vector3 cell = sliceMin + Vector3(sliceHalf.x, float(2 * j + 1) * sliceHalf.y / float(cells), sliceHalf.z);

            Vector3 cellCorners[8];
            for (int c = 0; c < 8; ++c) {
                Vector3 local(cell.x + ((c & 1) ? half.x : -half.x), cell.y + ((c & 2) ? half.y : -half.y),
                              cell.z + ((c & 4) ? half.z : -half.z));
                cellCorners[c] = toWorld(mi, local);
            }
            Vector4 sceneCentre, sceneHalf;
            sceneBounds(cellCorners, &sceneCentre, &sceneHalf);
            addBoundsLines(greenLines, sceneCentre, sceneHalf);
            Vector3 low(0.0f, sceneCentre.y - sceneHalf.y, 0.0f);
            Vector3 high(0.0f, sceneCentre.y + sceneHalf.y, 0.0f);

            // Shrinks the depth to the scene's height range seen along the
            // light; a light without a vertical part meets no such plane.
            if (dot(horizontal, lightDirection) != 0.0f) {
                // Four lines along the light are followed to the lowest and highest scene height,
                // and the depths of those points give the new range. For a light straight down,
                // heights 0 and 20 have depths 0 and -20, so cell.z becomes -10 and half.z 10.
                float lo = FLT_MAX, hi = -FLT_MAX;
                for (int c = 0; c < 4; ++c) {
                    Vector3 local(cell.x + ((c & 1) ? half.x : -half.x), cell.y + ((c & 2) ? half.y : -half.y),
                                  cell.z + half.z);
                    Vector3 origin = toWorld(mi, local);
                    const Vector3 onLow = intersectLinePlane(origin, lightDirection, low, horizontal);
                    const Vector3 onHigh = intersectLinePlane(origin, lightDirection, high, horizontal);
                    if (greenLines) greenLines->addLine(Vector4(onLow, 1.0f), Vector4(onHigh, 1.0f));
                    for (const Vector3* point : {&onLow, &onHigh}) {
                        float depth = toBasis(mi, *point).z;
                        lo = std::fmin(lo, depth);
                        hi = std::fmax(hi, depth);
                    }
                }
                // A flat range would give an infinite depth scale: the cell
                // then keeps the depth of its slice.
                float fittedHalf = (hi - lo) * 0.5f;
                if (fittedHalf > 0.0f && std::isfinite(fittedHalf)) {
                    cell.z = (lo + hi) * 0.5f;
                    half.z = fittedHalf;
                }
            }

            for (int c = 0; c < 8; ++c) {
                Vector3 local(cell.x + ((c & 1) ? half.x : -half.x), cell.y + ((c & 2) ? half.y : -half.y),
                              cell.z + ((c & 4) ? half.z : -half.z));
                for (int k = 0; k < 3; ++k) {
                    boundsMin[k] = std::fmin(boundsMin[k], local[k]);
                    boundsMax[k] = std::fmax(boundsMax[k], local[k]);
                }
            }

            addBasisBoxLines(blueLines, mi, cell - half, cell + half);

            // Once the pool is used up the loops still go on, because the bounds and the debug
            // lines cover the remaining cells too.
            if (nextGrayCamera >= grayCameras.size()) continue;
            cGrayCamera* gray = grayCameras[nextGrayCamera++];
            if (ITransform* grayTransform = gray->getTransform()) {
                grayTransform->setRotation(toMatrix3(mi));
                grayTransform->setPosition(Vector4(toWorld(mi, cell), 1.0f));
            }
            float width = std::fmin(2.0f * half.x, h.x);
            float height = std::fmin(2.0f * half.y, h.y);
            float projection[16];
            // The factor 1.01 leaves a margin of about one percent: a half depth of 10 gives a
            // scale of 1 / 20.2, so the ends fall near 0.005 and 0.995 instead of exactly on 0 and
            // 1.
            orthographic(projection, 2.0f / (width * 1.01f), 2.0f / (height * 1.01f), 1.0f / (2.0f * 1.01f * half.z));
            gray->setProjection(projection);
            gray->setShadowZBias(shadowZBiases[i]);
        }
    }

    // Without a placed cell the bounds are empty: the last placement stays.
    if (boundsMin[0] <= boundsMax[0]) {
        Vector3 lo(boundsMin[0], boundsMin[1], boundsMin[2]);
        Vector3 hi(boundsMax[0], boundsMax[1], boundsMax[2]);
        Vector3 boundsHalf = (hi - lo) * 0.5f;
        if (transform) {
            transform->setRotation(toMatrix3(m0));
            transform->setPosition(Vector4(toWorld(m0, (lo + hi) * 0.5f), 1.0f));
        }
        orthographic(projection, 1.0f / boundsHalf.x, 1.0f / boundsHalf.y, 1.0f / (2.0f * boundsHalf.z));
    }
    valid = 1;
    return true;
}

cBase* createWhiteCamera()
{
    return new (std::nothrow) cWhiteCamera();
}
