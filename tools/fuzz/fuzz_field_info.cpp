// Feeds arbitrary bytes to the backdrop's stage reader.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/field_info.h"
#include "tools/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The path carries the process id, so fuzz jobs running side by side each write their own
    // file; being static, it is built once per process.
    static const std::string path = "/tmp/fuzz_field_info_" + std::to_string(getpid());
    hc::fuzz::writeInputFile(path, data, size);
    std::vector<hc::FieldChip> chips;
    std::uint32_t count = 0;
    hc::Vec3 start;
    // Only a successful read is checked: the count it reports must equal the chips it filled, or
    // the run traps.
    if (hc::readFieldInfo(path, chips, count, &start) && count != chips.size()) __builtin_trap();
    std::remove(path.c_str());
    return 0;
}
