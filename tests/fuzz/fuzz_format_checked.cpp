// Feeds arbitrary data texts to the checked formatter with a fixed set of
// values: it must either format or hand back the raw text, never crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/format_checked.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        eng::SetLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    std::string format(reinterpret_cast<const char*>(data), size);
    std::string out = FormatChecked("fuzz", format, {12, 2.5, "text", -7LL});
    bool fits = FormatFits(format, {12, 2.5, "text", -7LL});
    if (!fits && out != format) {
        std::fprintf(stderr, "a refused text must come back unchanged\n");
        std::abort();
    }
    return 0;
}
