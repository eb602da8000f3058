#include "kernel/pc/binaryfile.h"

#include <cstddef>

#include "implementation/kernel/log.h"

cBinaryFile::cBinaryFile()
{
    classId = ClassID::BINARY_FILE;
}

cBinaryFile::~cBinaryFile()
{
    s.release("cBinaryFile::~cBinaryFile");
}

void cBinaryFile::makeMember(cBlob* archive, std::FILE* shared, int64_t offset, uint32_t size)
{
    s.attachMember(archive, shared, offset, size);
}

bool cBinaryFile::open(const char* path, const char* mode)
{
    if (s.isMember()) return s.seek(0, 0) == 0;
    if (!KCHECK(MODULE_KERNEL, "cBinaryFile::open", path != NULL)) return false;
    return s.openOwn(path, mode);
}
