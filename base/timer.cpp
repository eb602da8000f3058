/*
 * A graph node whose resolve step only marks it valid.
 */
#include "base/timer.h"

cTimer::cTimer()
{
    setName("timer");
}

bool cTimer::resolve()
{
    valid = 1;
    return true;
}

cBase* createTimer()
{
    return new cTimer();
}
