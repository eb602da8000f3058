#pragma once
#include "implementation/kernel/base.h"

// What the racing game asks of the application: window size and title, and
// whether the network and physics services are wanted.
class cGameDescriptor : public cBase {
public:
    cGameDescriptor() { classId = ClassID::GAME_DESCRIPTOR; }
    void print() override {}
    virtual int width() { return 1024; }
    virtual int height() { return 768; }
    virtual bool fullscreen() { return false; }
    virtual const char* title() { return "Vyrant"; }
    virtual bool networkOn() { return true; }
    virtual bool physicsOn() { return true; }
};
