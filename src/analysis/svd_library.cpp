/*
 * Binds one entry point of a shared library at run time. The constructor opens the library and
 * then looks up the entry; if either step fails it leaves no handle, the loader's text and a
 * status naming that step.
 */
#include "analysis/svd_library.h"

#include "platform/paths.h"

#include <dlfcn.h>

namespace lumora {

std::filesystem::path DefaultSvdLibraryPath() { return platform::LibraryDir() / "libSkelvane.so"; }

SvdLibrary::SvdLibrary(const std::filesystem::path& path) {
    // Only an absolute path is loaded, so the library search path never picks another file.
    if (!path.is_absolute()) {
        loaderError_ = "not an absolute path: " + path.string();
        return;
    }
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* error = dlerror();
        loaderError_ = error != nullptr ? error : path.string();
        return;
    }
    void* entry = dlsym(handle_, "_main_svd");
    if (entry == nullptr) {
        const char* error = dlerror();
        loaderError_ = error != nullptr ? error : "_main_svd";
        status_ = Status::EntryMissing;
        dlclose(handle_);
        handle_ = nullptr;
        return;
    }
    // The pointer leads into the loaded library, so it must not be called once the destructor has
    // run dlclose.
    mainSvd_ = reinterpret_cast<MainSvdFunction>(entry);
    status_ = Status::Loaded;
}

SvdLibrary::~SvdLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
}

}  // namespace lumora
