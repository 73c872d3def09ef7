#include "platform/dynlib.h"

#include <dlfcn.h>

TLibHandle LoadLibraryByName(const std::string& fileName)
{
    // A bare file name leaves the search to the dynamic loader, so the
    // library is found where the system keeps its libraries; RTLD_LOCAL keeps
    // its symbols from resolving anyone else's.
    return dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* GetProcAddress(TLibHandle library, const std::string& name)
{
    if (!library)
        return nullptr;
    return dlsym(library, name.c_str());
}
