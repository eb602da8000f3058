/*
 * Stores ten channels of time and value points, samples them with a cubic spline and reads or
 * writes them as text. Sampling asks findSegment for the two points around a time, then blends
 * them with their outer neighbours. It relies on ascending times, which addControlPoint and
 * setControlPointTime keep. The quaternion's components are separate channels joined by point
 * index, so they need matching points at matching times. load fills a temporary set and replaces
 * the channels only once the whole file has parsed.
 */
#include "base/scene/animcurve.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "implementation/kernel/log.h"
#include "implementation/kernel/replacefile.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"

namespace {

// The section headers in channel order; channel 8 carries the same header as
// channel 6, so a reader finds the quaternion's z under the second "QUAT_X".
const char* const headerNames[cAnimCurve::CHANNEL_COUNT] = {"LOC_X", "LOC_Y", "LOC_Z", "ROT_X",  "ROT_Y",
                                                           "ROT_Z", "QUAT_X", "QUAT_Y", "QUAT_X", "QUAT_W"};
// The name a reader would expect for the quaternion's z: a curve written by
// hand or by another tool may carry it, and the sections are read by their
// place, so it loads as well as the written one.
const char* const QUAT_Z_HEADER = "QUAT_Z";

// Catmull-Rom blend: s = 0 gives p1, s = 1 gives p2, and p0 and p3 only shape the slopes. With
// points 0, 0, 1, 1 and s = 0.5 the result is 0.5 * (0.5 + 0.75 - 0.25) = 0.5.
float spline(float p0, float p1, float p2, float p3, float s)
{
    return 0.5f * (2.0f * p1 + (p2 - p0) * s + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * s * s +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * s * s * s);
}

Vector4 normalise4(const Vector4& v)
{
    return v * rsqrtApprox(dot(v, v));
}

Vector4 spline4(const Vector4& p0, const Vector4& p1, const Vector4& p2, const Vector4& p3, float s)
{
    return Vector4(spline(p0.x, p1.x, p2.x, p3.x, s), spline(p0.y, p1.y, p2.y, p3.y, s),
                   spline(p0.z, p1.z, p2.z, p3.z, s), spline(p0.w, p1.w, p2.w, p3.w, s));
}

// A reader over the file text that matches the writer's format the way the C
// scanner does: white space in the format matches any run of white space.
struct tTextCursor {
    const char* at;
    const char* end;

    void skipSpace()
    {
        while (at < end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r' || *at == '\v' || *at == '\f'))
            ++at;
    }
    // On a mismatch the cursor stays where it was, so load can try a second header at the same
    // place.
    bool literal(const char* text)
    {
        const char* p = at;
        for (; *text; ++text, ++p)
            if (p >= end || *p != *text) return false;
        at = p;
        return true;
    }
    bool integer(long* out)
    {
        skipSpace();
        // The text is copied because strtol needs a terminating zero, which a mapped file doesn't
        // promise. A sign counts only as the first character, and a lone sign fails because strtol
        // stops on it.
        std::string digits;
        while (at < end && digits.size() < 24 && (std::isdigit(static_cast<unsigned char>(*at)) ||
                                                  (digits.empty() && (*at == '-' || *at == '+'))))
            digits.push_back(*at++);
        if (digits.empty()) return false;
        char* stop = nullptr;
        errno = 0;
        *out = std::strtol(digits.c_str(), &stop, 10);
        return errno == 0 && stop && *stop == '\0';
    }
    bool number(float* out)
    {
        skipSpace();
        std::string text;
        // Stopping at ':' leaves the separator for literal. The longest finite float printed with
        // %f takes 47 characters, so the limit of 64 fits what save writes.
        while (at < end && text.size() < 64 && *at != ':' && *at != ' ' && *at != '\t' && *at != '\n' &&
               *at != '\r')
            text.push_back(*at++);
        if (text.empty()) return false;
        char* stop = nullptr;
        *out = std::strtof(text.c_str(), &stop);
        return stop && *stop == '\0';
    }
};

} // namespace

cAnimCurve::cAnimCurve()
{
    classId = ClassID::ANIM_CURVE;
}

void cAnimCurve::setRotationMode(int32_t mode)
{
    rotationMode = mode;
}

int32_t cAnimCurve::getRotationMode()
{
    return rotationMode;
}

// An invalid channel counts as empty, so the callers' test index < count rejects a bad channel and
// a bad index at once.
uint32_t cAnimCurve::getChannelCount(int32_t channel) const
{
    return validChannel(channel) ? uint32_t(channels[channel].times.size()) : 0;
}

int32_t cAnimCurve::addControlPoint(int32_t channel, float time, float value)
{
    if (!KCHECK(MODULE_BASE, "cAnimCurve::addControlPoint", validChannel(channel))) return -1;
    tChannelPoints& c = channels[channel];
    // Points stay sorted, and a new one goes after those with the same time: adding 1 to times 0,
    // 1, 1, 2 returns index 3.
    size_t index = 0;
    while (index < c.times.size() && !(c.times[index] > time)) ++index;
    c.times.insert(c.times.begin() + long(index), time);
    c.values.insert(c.values.begin() + long(index), value);
    return int32_t(index);
}

void cAnimCurve::setControlPointValue(int32_t channel, uint32_t index, float value)
{
    uint32_t count = getChannelCount(channel);
    if (!KCHECK(MODULE_BASE, "cAnimCurve::setControlPointValue", index < count)) return;
    channels[channel].values[index] = value;
}

void cAnimCurve::setControlPointTime(int32_t channel, uint32_t* index, float time)
{
    uint32_t count = getChannelCount(channel);
    if (!KCHECK(MODULE_BASE, "cAnimCurve::setControlPointTime", index != NULL && *index < count)) return;
    channels[channel].times[*index] = time;
    // Every channel is sorted, but *index follows the moved point only in its own channel. Moving
    // point 0 of times 0, 1, 2 to 1.5 swaps it with the 1 and leaves *index at 1.
    for (int32_t ch = 0; ch < CHANNEL_COUNT; ++ch) {
        tChannelPoints& c = channels[ch];
        for (size_t j = 0; j < c.times.size(); ++j)
            for (size_t k = j + 1; k < c.times.size(); ++k) {
                if (!(c.times[j] > c.times[k])) continue;
                std::swap(c.times[j], c.times[k]);
                std::swap(c.values[j], c.values[k]);
                if (ch != channel) continue;
                if (*index == j) *index = uint32_t(k);
                else if (*index == k) *index = uint32_t(j);
            }
    }
}

// Returns the index of the segment's right end, which is at least 1, so 0 is free to mean that no
// segment holds the time. For times 0, 1, 2, time 1 gives 2, while -1 and 2 both give 0.
uint32_t cAnimCurve::findSegment(const std::vector<float>& times, float time)
{
    for (size_t i = 1; i < times.size(); ++i)
        if (times[i - 1] <= time && time < times[i]) return uint32_t(i);
    return 0;
}

// A component missing at this index reads as 0, so channels of unequal length are not read past
// their end.
Vector4 cAnimCurve::quaternionPoint(uint32_t index) const
{
    float q[4];
    for (int k = 0; k < 4; ++k) {
        const std::vector<float>& values = channels[QUAT_X + k].values;
        q[k] = index < values.size() ? values[index] : 0.0f;
    }
    return Vector4(q[0], q[1], q[2], q[3]);
}

float cAnimCurve::getValue(int32_t channel, float time)
{
    if (!KCHECK(MODULE_BASE, "cAnimCurve::getValue", validChannel(channel))) return 0.0f;
    const tChannelPoints& c = channels[channel];
    const uint32_t n = uint32_t(c.times.size());
    uint32_t i = findSegment(c.times, time);
    // With no segment the last point's value is returned, both before the first point and from the
    // last one on; an empty channel gives 0.
    if (i == 0) return n ? c.values[n - 1] : 0.0f;
    // The segment is half-open, so its two times differ and the divisor isn't zero.
    float s = (time - c.times[i - 1]) / (c.times[i] - c.times[i - 1]);

    // One component can't be blended by itself, since normalising needs all four. The segment
    // comes from this channel's times, and the other components are taken at the same point
    // indices.
    if (channel >= QUAT_X) {
        Vector4 p1 = normalise4(quaternionPoint(i - 1));
        Vector4 p2 = normalise4(quaternionPoint(i));
        Vector4 p0 = i >= 2 ? quaternionPoint(i - 2) : p1;
        Vector4 p3 = i + 1 < n ? quaternionPoint(i + 1) : p2;
        return normalise4(spline4(p0, p1, p2, p3, s))[channel - QUAT_X];
    }

    if (std::isnan(s)) s = 0.0f;
    s = std::fmin(std::fmax(s, 0.0f), 1.0f);
    float p1 = c.values[i - 1];
    float p2 = c.values[i];
    // At either end of the curve the nearer end point stands in for the missing neighbour: with
    // just the values 0 and 1, the spline gets 0, 0, 1, 1.
    float p0 = i >= 2 ? c.values[i - 2] : p1;
    float p3 = i + 1 < n ? c.values[i + 1] : p2;
    return spline(p0, p1, p2, p3, s);
}

void cAnimCurve::getQuaternion(Quat* out, float time)
{
    if (!KCHECK(MODULE_BASE, "cAnimCurve::getQuaternion", out != NULL)) return;
    *out = Quat(0.0f, 0.0f, 0.0f, 1.0f);
    // QUAT_X's times stand for all four components. With no points the identity set above remains.
    const std::vector<float>& times = channels[QUAT_X].times;
    const uint32_t n = uint32_t(times.size());
    uint32_t i = findSegment(times, time);
    Vector4 q;
    if (i == 0) {
        if (n == 0) return;
        q = quaternionPoint(n - 1);
    } else {
        float s = (time - times[i - 1]) / (times[i] - times[i - 1]);
        Vector4 p1 = quaternionPoint(i - 1);
        Vector4 p2 = quaternionPoint(i);
        Vector4 p0 = i >= 2 ? quaternionPoint(i - 2) : p1;
        Vector4 p3 = i + 1 < n ? quaternionPoint(i + 1) : p2;
        q = normalise4(spline4(p0, p1, p2, p3, s));
    }
    *out = Quat(q.x, q.y, q.z, q.w);
}

uint32_t cAnimCurve::getNumControlPoints()
{
    static const int32_t anglesChannels[] = {0, 1, 2, 3, 4, 5};
    static const int32_t quaternionChannels[] = {0, 1, 2, 6, 7, 8, 9};
    const int32_t* used;
    int count;
    if (rotationMode == ROTATION_ANGLES) {
        used = anglesChannels;
        count = 6;
    } else if (rotationMode == ROTATION_QUATERNION) {
        used = quaternionChannels;
        count = 7;
    } else {
        return 0;
    }
    uint32_t n = getChannelCount(used[0]);
    // A count is reported only if every channel of the mode has it: six channels with 4 points
    // give 4, but a single one with 3 makes the result 0.
    for (int k = 1; k < count; ++k)
        if (getChannelCount(used[k]) != n) return 0;
    return n;
}

float cAnimCurve::getControlPointTime(uint32_t index)
{
    static const int32_t anglesChannels[] = {0, 1, 2, 3, 4, 5};
    static const int32_t quaternionChannels[] = {0, 1, 2, 6, 7, 8, 9};
    static const int32_t allChannels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const int32_t* used = allChannels;
    int count = CHANNEL_COUNT;
    if (rotationMode == ROTATION_ANGLES) {
        used = anglesChannels;
        count = 6;
    } else if (rotationMode == ROTATION_QUATERNION) {
        used = quaternionChannels;
        count = 7;
    }
    if (index >= channels[0].times.size()) return 0.0f;
    float time = channels[0].times[index];
    for (int k = 0; k < count; ++k) {
        const std::vector<float>& times = channels[used[k]].times;
        // The comparison is exact, without tolerance. A result of 0 can mean no common point or a
        // common point at time 0.
        if (index >= times.size() || times[index] != time) return 0.0f;
    }
    return time;
}

void cAnimCurve::getControlPointValue(int32_t channel, uint32_t index, float* out)
{
    uint32_t count = getChannelCount(channel);
    if (!KCHECK(MODULE_BASE, "cAnimCurve::getControlPointValue", out != NULL && index < count)) return;
    *out = channels[channel].values[index];
}

// out must have room for CHANNEL_COUNT floats; a channel too short for the index writes 0.
void cAnimCurve::getControlPointValues(uint32_t index, float* out)
{
    if (!KCHECK(MODULE_BASE, "cAnimCurve::getControlPointValues", out != NULL)) return;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        out[ch] = index < channels[ch].values.size() ? channels[ch].values[index] : 0.0f;
}

float cAnimCurve::getDuration()
{
    float duration = 0.0f;
    bool any = false;
    // Only LOC_X to ROT_Z count, so quaternion points don't extend the duration. The any flag lets
    // times that are all negative give the latest of them rather than 0.
    for (int ch = LOC_X; ch <= ROT_Z; ++ch)
        for (float t : channels[ch].times) {
            if (!any || t > duration) duration = t;
            any = true;
        }
    return duration;
}

bool cAnimCurve::save(const char* fileName)
{
    static const char* method = "cAnimCurve::save";
    if (!KCHECK(MODULE_BASE, method, fileName != NULL)) return false;
    // Written next to its final place and renamed over it, so a failed save
    // never leaves a half-written curve behind.
    cFileReplacement replacement(platform::resolvePath(fileName), ".crv");
    std::FILE* file = replacement.file();
    if (!file) {
        KLOG_ERR(MODULE_BASE, method, "Cannot write curve file <%s>", fileName);
        return false;
    }
    bool ok = true;
    for (int ch = 0; ch < CHANNEL_COUNT && ok; ++ch) {
        const tChannelPoints& c = channels[ch];
        ok = std::fprintf(file, ch == 0 ? "%s: %d\n\n" : "\n\n%s: %d\n\n", headerNames[ch], int(c.times.size())) > 0;
        for (size_t k = 0; k < c.times.size() && ok; ++k)
            ok = std::fprintf(file, "%f: %f\n", double(c.times[k]), double(c.values[k])) > 0;
    }
    ok = ok && replacement.commit();
    if (!ok) KLOG_ERR(MODULE_BASE, method, "Cannot write curve file <%s>", fileName);
    return ok;
}

bool cAnimCurve::load(const char* fileName)
{
    static const char* method = "cAnimCurve::load";
    if (!KCHECK(MODULE_BASE, method, fileName != NULL)) return false;
    platform::tMappedFile mapped;
    if (!platform::mapFile(fileName, mapped)) {
        KLOG_ERR(MODULE_BASE, method, "Cannot open curve file <%s>", fileName);
        return false;
    }
    tTextCursor cursor{reinterpret_cast<const char*>(mapped.data), reinterpret_cast<const char*>(mapped.data) + mapped.size};
    tChannelPoints read[CHANNEL_COUNT];
    bool ok = true;
    int ch = 0;
    for (; ch < CHANNEL_COUNT && ok; ++ch) {
        long count = 0;
        cursor.skipSpace();
        ok = (cursor.literal(headerNames[ch]) || (ch == QUAT_Z && cursor.literal(QUAT_Z_HEADER))) &&
             cursor.literal(":") && cursor.integer(&count);
        // Every point line takes at least four characters ("0: 0"), which
        // bounds what a count may ask for by the size of the file.
        ok = ok && count >= 0 && size_t(count) <= mapped.size / 4;
        // Leaving before ++ch keeps ch on the failed section, which the error message names.
        if (!ok) break;
        read[ch].times.resize(size_t(count));
        read[ch].values.resize(size_t(count));
        for (long k = 0; k < count && ok; ++k) {
            ok = cursor.number(&read[ch].times[size_t(k)]) && cursor.literal(":") &&
                 cursor.number(&read[ch].values[size_t(k)]);
        }
        if (!ok) break;
    }
    // The parsed numbers are already copied into read, so the file can be unmapped before either
    // outcome.
    platform::unmapFile(mapped);
    if (!ok) {
        KLOG_ERR(MODULE_BASE, method, "Malformed curve file <%s> in the %s section (channel %d)", fileName,
                 ch == QUAT_Z ? QUAT_Z_HEADER : headerNames[ch < CHANNEL_COUNT ? ch : CHANNEL_COUNT - 1], ch);
        return false;
    }
    for (int c = 0; c < CHANNEL_COUNT; ++c) channels[c] = std::move(read[c]);
    return true;
}

cBase* createAnimCurve()
{
    // If memory for the object can't be had, the caller gets null instead of an exception.
    return new (std::nothrow) cAnimCurve();
}
