#include "platform/module_loader.h"

#include <dlfcn.h>

namespace ravelin {
namespace {

class DlModuleLoader final : public IModuleLoader {
public:
    ModuleHandle Load(const std::string& path) override
    {
        if (path.empty())
            return nullptr;
        return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    void* Resolve(ModuleHandle module, const char* name) override
    {
        return module ? dlsym(module, name) : nullptr;
    }
    void Free(ModuleHandle module) override
    {
        if (module)
            dlclose(module);
    }
};

}  // namespace

IModuleLoader& SystemModuleLoader()
{
    static DlModuleLoader loader;
    return loader;
}

}  // namespace ravelin
