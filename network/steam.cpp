/*
 * Sets the class id and supplies the create function for cSteam.
 */
#include "network/steam.h"

cSteam::cSteam()
{
    classId = ClassID::STEAM;
}

cBase* createSteam()
{
    return new cSteam();
}
