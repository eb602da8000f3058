/*
 * Callers obtain renders from the manager and line objects from a render, then queue lines on
 * those; a test reads the result straight from the public vectors. Each level owns the next
 * through `unique_ptr`, so the raw pointers handed out stay valid while the vectors grow.
 * Releasing a render destroys its line objects too, so their lines must be read before that.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "implementation/render/iintermediaterender.h"

// A debug-render service that keeps what its callers queue, for tests of
// the callers; registered in the kernel context for its lifetime.
class cRecordingLines : public IIntermediateLineObject {
public:
    // Keeps the latest colour only: lines do not record the one they were queued under, and
    // `clear` leaves it. Empty until the first call.
    void setColor(float r, float g, float b, float a) override { colour = {r, g, b, a}; }
    void addLine(const Vector4& from, const Vector4& to) override { lines.push_back({from, to}); }
    void clear() override { lines.clear(); }
    struct tLine {
        Vector4 from, to;
    };
    std::vector<tLine> lines;
    std::vector<float> colour;
};

class cRecordingRender : public IIntermediateRender {
public:
    void setName(const char* value) override { name = value ? value : ""; }
    const char* getName() override { return name.c_str(); }
    // The shared list is the first one: `addLineObject` on a fresh render makes the list that
    // later calls here return.
    IIntermediateLineObject* getLineObject() override { return lists.empty() ? addLineObject() : lists[0].get(); }
    IIntermediateLineObject* addLineObject() override
    {
        lists.push_back(std::make_unique<cRecordingLines>());
        return lists.back().get();
    }
    std::string name;
    std::vector<std::unique_ptr<cRecordingLines>> lists;
};

class cRecordingRenderManager : public IIntermediateRenderManager {
public:
    cRecordingRenderManager() { setKernelService(ClassID::INTERMEDIATE_RENDER_MANAGER, this); }
    ~cRecordingRenderManager() override
    {
        // Unregisters only itself, so a service registered over this one stays in place.
        if (getKernelService(ClassID::INTERMEDIATE_RENDER_MANAGER) == this)
            setKernelService(ClassID::INTERMEDIATE_RENDER_MANAGER, nullptr);
    }
    void print() override {}
    IIntermediateRender* createIntermediateRender() override
    {
        renders.push_back(std::make_unique<cRecordingRender>());
        return renders.back().get();
    }
    void releaseIntermediateRender(IIntermediateRender* render) override
    {
        // A pointer not found here is ignored and not counted. The erase invalidates `it`, hence
        // the immediate return.
        for (auto it = renders.begin(); it != renders.end(); ++it)
            if (it->get() == render) {
                renders.erase(it);
                ++nReleased;
                return;
            }
    }
    uint32_t getNIntermediateRender() override { return uint32_t(renders.size()); }
    IIntermediateRender* getIntermediateRender(uint32_t i) override
    {
        return i < renders.size() ? renders[i].get() : nullptr;
    }
    // The render of that name, null when none.
    cRecordingRender* named(const std::string& name) const
    {
        // Names need not be unique: the earliest created match wins.
        for (const auto& r : renders)
            if (r->name == name) return r.get();
        return nullptr;
    }
    std::vector<std::unique_ptr<cRecordingRender>> renders;
    int nReleased = 0;
};
