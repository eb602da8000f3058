#pragma once
#include "implementation/kernel/classid.h"

// Root of every engine class. Its constructor writes BASE and enters the object
// in the live-object list while that list exists; each derived constructor then
// writes its own class ID, so `classId` always names the most derived class.
class cBase {
public:
    cBase();
    virtual ~cBase();
    virtual void print() = 0;
    // Most classes have nothing to echo; those that do override it.
    virtual void echo() {}

    ClassID classId;
};
