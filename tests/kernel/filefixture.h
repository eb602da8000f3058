#pragma once
#include <gtest/gtest.h>

#include "implementation/kernel/kernelcontext.h"
#include "kernel/blob.h"
#include "kernel/win32/filemanager.h"
#include "support/testfiles.h"

// A kernel context with the file manager service and the archive factory,
// over a fresh temporary folder.
struct FileServiceTest : ::testing::Test {
    cTempFolder folder;
    cWin32FileManager* files = nullptr;

    void SetUp() override
    {
        createKernelContext();
        files = new cWin32FileManager();
        setKernelService(ClassID::FILE_MANAGER, files);
        setKernelFactory(ClassIDs::BLOB, createBlob);
    }
    void TearDown() override
    {
        unregisterKernelClass(ClassIDs::BLOB);
        unregisterKernelClass(ClassID::FILE_MANAGER);
        destroyKernelContext();
    }
};
