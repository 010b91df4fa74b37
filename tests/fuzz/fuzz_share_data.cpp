// Feeds bytes to the share data reader as the text of "ShareData.json", then
// links the result the way the title flow does. Damaged data must be
// reported and skipped, never crash or leak.
#include <cstddef>
#include <cstdint>

#include "core/game_data.h"
#include "core/share_data_reader.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Reports go to the log; keep the run quiet and fast.
    static const bool quiet = (eng::SetLogSink([](const std::string&) {}), true);
    (void)quiet;

    GameData gd;
    ApplyShareData(reinterpret_cast<const char*>(data), size, gd);
    gd.SetUserUUID(1);
    gd.InitData();
    return 0;
}
