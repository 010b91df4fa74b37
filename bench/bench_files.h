#pragma once
// What the benchmarks share: reading a file of the repository whole. A file
// that cannot be read ends the benchmark, naming it and the file.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace benchfiles {

inline std::string ReadFile(const char* bench, const std::string& path) {
    std::string out;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "%s: cannot read %s\n", bench, path.c_str());
        std::abort();
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        out.append(buffer, n);
    }
    std::fclose(file);
    return out;
}

}  // namespace benchfiles
