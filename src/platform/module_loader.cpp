/*
 * Wraps dlopen, dlsym and dlclose while keeping the crash report informed of which library is
 * involved. Load names the library, opens it within a CLibraryCall scope, then either confirms the
 * load or withdraws the name and records the reason. That reason is kept per thread, whereas the
 * named module is a single field shared by all users of the loader.
 */
#include "platform/module_loader.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <filesystem>

#include "platform/crash_report.h"

namespace ravelin {
namespace {

class DlModuleLoader final : public IModuleLoader {
public:
    ModuleHandle Load(const std::string& path) override
    {
        t_lastError = {};
        if (path.empty()) {
            // Leaves before the crash report is touched, so a library named earlier stays named.
            t_lastError.bNoSuchFile = true;
            return nullptr;
        }
        // Named before dlopen: the library's own initialisers run inside it.
        SetCrashReportLibrary(path);
        ModuleHandle module = nullptr;
        {
            const CLibraryCall call;
            module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
        m_namedModule = module;
        if (module)
            CrashReportLibraryLoaded();
        if (!module) {
            SetCrashReportLibrary({});
            // Reading dlerror also clears it, so it is called once and its text copied before
            // another dl call can replace it.
            const char* text = dlerror();
            t_lastError.text = text ? text : "";
            // A bare name is searched for by the loader, which then says whether it found it.
            t_lastError.bNoSuchFile = path.find('/') != std::string::npos
                ? access(path.c_str(), F_OK) != 0
                : t_lastError.text.find("No such file") != std::string::npos;
        }
        return module;
    }
    void* Resolve(ModuleHandle module, const char* name) override { return module ? dlsym(module, name) : nullptr; }
    void Free(ModuleHandle module) override
    {
        if (!module)
            return;
        {
            // The library's finalisers run inside dlclose.
            const CLibraryCall call;
            dlclose(module);
        }
        // After loading A and then B, freeing A leaves B named; freeing B withdraws the name.
        if (module == m_namedModule) {
            SetCrashReportLibrary({});
            m_namedModule = nullptr;
        }
    }
    LoadError LastLoadError() const override { return t_lastError; }
    std::string FilePath(ModuleHandle module) const override
    {
        link_map* map = nullptr;
        // The main program's own entry has an empty name, which is reported as unknown.
        if (!module || dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name)
            return {};
        std::error_code error;
        const std::filesystem::path canonical = std::filesystem::canonical(map->l_name, error);
        if (!error)
            return canonical.string();
        // canonical needs the file to exist still. If it has gone since loading, the path is made
        // absolute and tidied as text, with links left unresolved.
        const std::filesystem::path absolute = std::filesystem::absolute(map->l_name, error);
        return error ? std::string() : absolute.lexically_normal().string();
    }

private:
    static thread_local LoadError t_lastError;
    ModuleHandle m_namedModule = nullptr; // the module the crash report names
};

thread_local IModuleLoader::LoadError DlModuleLoader::t_lastError;

} // namespace

IModuleLoader& SystemModuleLoader()
{
    static DlModuleLoader loader;
    return loader;
}

} // namespace ravelin
