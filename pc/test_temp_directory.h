// The temporary directory tests and benchmarks work in (apart from
// pc/test_drive.h: benchmarks have no test framework).
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace pc::test {

// A fresh, empty host directory, removed with everything in it when the
// object goes. Each one has a name of its own, so tests running in
// parallel never share one.
struct TempDirectory {
    std::filesystem::path path;

    explicit TempDirectory(const std::string& prefix = "dosfive") {
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
        std::string tmpl = ((ec ? std::filesystem::path("/tmp") : dir) / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary directory from " + tmpl);
        path = tmpl;
    }
    ~TempDirectory() {
        std::error_code ec;
        // A test may have taken its own write permission away.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path, ec);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    // Empty again, as at the start.
    void clear() const {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        for (const auto& e : std::filesystem::directory_iterator(path)) std::filesystem::remove_all(e.path());
    }
};

}  // namespace pc::test
