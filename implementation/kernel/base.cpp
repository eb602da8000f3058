/*
 * Tracks objects only while tracking is active, so either call may happen alone.
 */
#include "implementation/kernel/base.h"

#include "implementation/kernel/objecttracking.h"

cBase::cBase() : classId(ClassID::BASE)
{
    if (isObjectTrackingActive()) trackObject(this);
}

cBase::~cBase()
{
    if (isObjectTrackingActive()) untrackObject(this);
}
