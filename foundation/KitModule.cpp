/*
 * Thin wrappers over dlopen, dlsym and dlclose that turn null or empty names into failure before
 * calling them.
 */
#include "foundation/KitModule.h"

#include <dlfcn.h>

namespace kit::KitModule
{

ModuleHandle OpenLibrary(const char* name)
{
    if (!name || !*name)
        return nullptr;
    // RTLD_NOW resolves every symbol at load time, so unresolved ones fail the open.
    return ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

void* FindSymbol(ModuleHandle module, const char* symbolName)
{
    if (!module || !symbolName || !*symbolName)
        return nullptr;
    return ::dlsym(module, symbolName);
}

bool CloseLibrary(ModuleHandle module)
{
    return module && ::dlclose(module) == 0;
}

} // namespace kit::KitModule
