#pragma once
// The games' profile classes read and write the user folder of the kernel
// context: a test reads what a program run saved (or writes what a run
// starts from) in one of its own, then puts the previous one back.
#include "implementation/kernel/kernelcontext.h"

#include <string>

template <typename Body>
void inUserFolder(const char* folder, Body&& body)
{
    createKernelContext();
    const std::string previous = getUserFolder();
    setUserFolder(folder);
    body();
    setUserFolder(previous.c_str());
    destroyKernelContext();
}
