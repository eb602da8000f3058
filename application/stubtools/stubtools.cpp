/*
 * Two tools without work of their own: one lets the main loop run, the other ends with code 0.
 */
#include "application/stubtools/stubtools.h"

#include "implementation/kernel/log.h"

namespace {
constexpr uint32_t MESSAGE_ONLY_FORMAT = 128;
}

void cModelViewerTool::init(const char*, cPerspective*, IView*) {}

cGeomOptTool::cGeomOptTool()
{
    if (globalLog) globalLog->setFormatFlags(MESSAGE_ONLY_FORMAT);
}

void cGeomOptTool::init(const char*, cPerspective*, IView*)
{
    endProcess(0);
}
