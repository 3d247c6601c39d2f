#pragma once
// Loading shared libraries by name (dlopen rules: a name without "/" is searched for).
// The caller owns a module handle and releases it with CloseLibrary.

namespace kit::KitModule
{

using ModuleHandle = void*;

// Null for a null or empty name, or when the library cannot be loaded.
ModuleHandle OpenLibrary(const char* name);
// Null when either argument is null or empty, or the symbol is not exported.
void* FindSymbol(ModuleHandle module, const char* symbolName);
bool CloseLibrary(ModuleHandle module);

} // namespace kit::KitModule
