#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "base/carracinggameprediction.h"
#include "base/object/object.h"
#include "base/scene/transform.h"
#include "base/updaterecord.h"
#include "fakecarphysics.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/network/langameserverlink.h"
#include "kernel/kerneltimer.h"
#include "support/logcapture.h"

// A LAN game server as the race-state classes see it: packages are handed in
// by the test, and what is sent to all users is kept.
class cFakeLanServer : public cBase {
public:
    void print() override {}
    void echo() override {}

    bool hosting = false;
    uint8_t userId = 255;
    std::vector<uint8_t> connected;
    std::deque<std::pair<uint8_t, std::vector<uint8_t>>> received;
    std::vector<std::vector<uint8_t>> sent;

    void deliver(uint8_t from, const std::vector<uint8_t>& bytes) { received.push_back({from, bytes}); }

    static const tLanGameServerLink* link()
    {
        static const tLanGameServerLink calls = {
            [](cBase* s) { return self(s)->hosting; },
            [](cBase* s) { return self(s)->userId; },
            [](cBase* s, uint8_t id) {
                for (uint8_t c : self(s)->connected)
                    if (c == id) return true;
                return false;
            },
            [](cBase* s) { return !self(s)->received.empty(); },
            [](cBase* s) { return uint32_t(self(s)->received.front().second.size()); },
            [](cBase* s, void* buffer) {
                auto& bytes = self(s)->received.front().second;
                if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
                self(s)->received.pop_front();
            },
            [](cBase* s) { return self(s)->received.empty() ? uint8_t(255) : self(s)->received.front().first; },
            [](cBase* s, const void* data, uint32_t size, uint8_t) {
                auto* p = static_cast<const uint8_t*>(data);
                self(s)->sent.emplace_back(p, p + size);
            },
        };
        return &calls;
    }

private:
    static cFakeLanServer* self(cBase* s) { return static_cast<cFakeLanServer*>(s); }
};

// Kernel context with a transform factory, a kernel timer with a set frame
// time, the prediction service and the fake server's calls.
class RaceStateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        timer = new cWin32KernelTimer();
        setKernelService(ClassID::KERNEL_TIMER, timer);
        prediction = new cCarRacingGamePrediction();
        setKernelService(ClassID::PREDICTION, prediction);
        setLanGameServerLink(cFakeLanServer::link());
        setFrameTime(0.125f);
    }
    void TearDown() override
    {
        if (HasFailure()) std::printf("%s\n", log->all().c_str());
        // The prediction lets go of its cars before they go.
        setKernelService(ClassID::PREDICTION, nullptr);
        delete prediction;
        for (cObject* o : objectsMade) delete o;
        setLanGameServerLink(nullptr);
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        delete timer;
        destroyKernelContext();
    }

    void setFrameTime(float seconds)
    {
        timer->setFixedFrameRate(1.0f / seconds);
        timer->update();
    }

    // A scene object at (x, y, z) with the identity rotation; with a fake car when asked.
    cObject* makeObject(float x, float y, float z, cFakeCarPhysics** car = nullptr)
    {
        cObject* object = new cObject();
        object->getTransform()->setPosition(Vector4(x, y, z, 1));
        object->getTransform()->update();
        if (car) {
            *car = new cFakeCarPhysics();
            object->setComponent(OBJECT_PHYSICS_COMPONENT, *car);
        }
        objectsMade.push_back(object);
        return object;
    }

    LogScope log;
    cWin32KernelTimer* timer = nullptr;
    cCarRacingGamePrediction* prediction = nullptr;
    std::vector<cObject*> objectsMade;
};
