// Run-time binding of the Skelvane library: loaded by absolute path from the suite's library
// folder for the melting-curve genotype stage and released when the stage ends.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lumora {

using MainSvdFunction = void (*)(const std::vector<double>*, const std::vector<double>*, const std::vector<double>*,
                                 const std::vector<double>*, double*, double*, double*);

// The library's file in the suite's library folder (platform::LibraryDir()).
std::filesystem::path DefaultSvdLibraryPath();

class SvdLibrary {
public:
    enum class Status { Loaded, LibraryMissing, EntryMissing };

    explicit SvdLibrary(const std::filesystem::path& path);
    ~SvdLibrary();
    SvdLibrary(const SvdLibrary&) = delete;
    SvdLibrary& operator=(const SvdLibrary&) = delete;

    Status State() const { return status_; }
    // The loader's own explanation when the library or its entry could not be bound.
    const std::string& LoaderError() const { return loaderError_; }
    MainSvdFunction MainSvd() const { return mainSvd_; }

private:
    void* handle_ = nullptr;
    MainSvdFunction mainSvd_ = nullptr;
    Status status_ = Status::LibraryMissing;
    std::string loaderError_;
};

}  // namespace lumora
