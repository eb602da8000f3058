#include "window/windowinit.h"

#include "implementation/kernel/kernelcontext.h"

namespace {

using R = tRegistration;

const tKernelClassRow classes[] = {
    {0, R::FACTORY, nullptr}, // createPerspective
    {3, R::FACTORY, nullptr}, // createView2d
    {4, R::FACTORY, nullptr}, // createView3d
    {5, R::FACTORY, nullptr}, // createViewGraph
    {29, R::FACTORY, nullptr}, // createButton
    {30, R::FACTORY, nullptr}, // createInputField
};

const tKernelShutdownRow teardown[] = {
    {0, R::FACTORY}, {3, R::FACTORY}, {4, R::FACTORY}, {5, R::FACTORY}, {29, R::FACTORY}, {30, R::FACTORY},
};

} // namespace

void initWindow()
{
    registerKernelClasses(classes);
}

void shutdownWindow()
{
    unregisterKernelClasses(teardown);
}
