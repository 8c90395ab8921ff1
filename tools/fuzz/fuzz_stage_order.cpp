// Feeds arbitrary bytes to the stage order reader.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "game/field.h"
#include "tools/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The process id in the name keeps parallel fuzzing processes from sharing one input file.
    static const std::string path = "/tmp/fuzz_stage_order_" + std::to_string(getpid());
    hc::fuzz::writeInputFile(path, data, size);
    hc::Field field;
    if (field.readStageOrderFile(path)) {
        // A successful read must leave between 2 and kMaxStageOrder entries.
        if (field.stageOrder.size() < 2 || field.stageOrder.size() > hc::Field::kMaxStageOrder) __builtin_trap();
        for (std::int32_t slot : field.stageOrder)
            if (slot < 0 || slot >= hc::Field::kSlotCount) __builtin_trap();
        // k runs to 39, past the entries read, so any index orderedSlot maps outside the slot
        // range traps.
        for (std::uint32_t k = 0; k < 40; ++k)
            if (field.orderedSlot(k) < 0 || field.orderedSlot(k) >= hc::Field::kSlotCount) __builtin_trap();
    }
    // Removed whether or not the read succeeded.
    std::remove(path.c_str());
    return 0;
}
