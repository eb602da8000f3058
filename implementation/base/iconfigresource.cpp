/*
 * Ties list membership to the object's lifetime; when getConfigResourceList returns null,
 * construction and destruction skip it.
 */
#include "implementation/base/iconfigresource.h"

#include "implementation/kernel/objecttracking.h"

IConfigResource::IConfigResource()
{
    classId = ClassID::CONFIG_RESOURCE;
    if (cConfigResourceList* list = getConfigResourceList()) list->add(this);
}

IConfigResource::~IConfigResource()
{
    if (cConfigResourceList* list = getConfigResourceList()) list->remove(this);
}
