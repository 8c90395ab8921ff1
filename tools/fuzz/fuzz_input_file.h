#pragma once
// Hands a fuzz input to a reader through the file it reads. A target that cannot write the file whole
// stops: going on would run the reader on the input before or on a cut-short copy, as if it were this one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace hc::fuzz {

inline void writeInputFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    if (std::fclose(file) != 0) std::abort();
}

}  // namespace hc::fuzz
