#pragma once
#include <string>

namespace ravelin {

using ModuleHandle = void*;

// Loading, resolving and releasing shared objects.
class IModuleLoader {
public:
    virtual ~IModuleLoader() = default;
    // A handle, or nullptr on any failure. A bare name follows the loader's search order.
    virtual ModuleHandle Load(const std::string& path) = 0;
    // The named export, or nullptr when it is missing.
    virtual void* Resolve(ModuleHandle module, const char* name) = 0;
    virtual void Free(ModuleHandle module) = 0;
    // Why the last Load on this thread failed: whether there was no file at all, and the
    // loader's own words (empty when it gave none).
    struct LoadError {
        bool bNoSuchFile = false;
        std::string text;
    };
    virtual LoadError LastLoadError() const { return {}; }
    // The full path of the file a loaded module came from (a bare name resolved by the
    // loader's search, links followed); empty when it cannot be told.
    virtual std::string FilePath(ModuleHandle) const { return {}; }
};

// dlopen(RTLD_NOW | RTLD_LOCAL), dlsym, dlclose.
IModuleLoader& SystemModuleLoader();

} // namespace ravelin
