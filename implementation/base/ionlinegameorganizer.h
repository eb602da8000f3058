#pragma once
#include "implementation/base/idependencynode.h"

class IScriptEnvironment;

// Keeps named script fields equal on all machines of a LAN game outside the race.
class IOnlineGameOrganizer : public IDependencyNode {
public:
    IOnlineGameOrganizer() { classId = ClassID::ONLINE_GAME_ORGANIZER; }
    virtual void enableRelay() = 0;
    virtual void disableRelay() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // A name may carry its owner as "<USERID>n</>".
    virtual void registerScriptEnvironment(IScriptEnvironment* environment, const char* name) = 0;
    virtual void unregisterScriptEnvironment(IScriptEnvironment* environment, const char* name) = 0;
};
