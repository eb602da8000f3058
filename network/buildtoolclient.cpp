/*
 * Creates a build tool client on the heap and hands it out as a cBase.
 */
#include "network/buildtoolclient.h"

cBase* createBuildToolClient()
{
    return new cBuildToolClient();
}
