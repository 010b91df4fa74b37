// Feeds bytes to the local table reader as the text of every one of the
// eighteen tables (one object can hold all their arrays), then links the
// result. Damaged data must be reported and skipped, never crash or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/game_data.h"
#include "core/local_data_reader.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Reports go to the log; keep the run quiet and fast.
    static const bool quiet = (eng::SetLogSink([](const std::string&) {}), true);
    (void)quiet;

    const std::string text(reinterpret_cast<const char*>(data), size);
    LocalDataTexts texts;
    texts.fill(text);
    GameData gd;
    ApplyLocalData(texts, gd);
    gd.SetUserUUID(1);
    gd.InitData();
    return 0;
}
