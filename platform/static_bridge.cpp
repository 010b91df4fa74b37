#include "platform/static_bridge.h"

#include <atomic>
#include <utility>

namespace plat {
namespace {

// Installed on the main thread at start-up; atomic so that a late reader on
// another thread never sees a torn pointer.
std::atomic<PlatformLayer*> g_layer{nullptr};

}  // namespace

const char* const kActivityClass = "com/tesdor/Brackwater/AppActivity";

Arg Arg::Text(std::string value) {
    Arg arg;
    arg.type = Type::Text;
    arg.text = std::move(value);
    return arg;
}

Arg Arg::Int(int value) {
    Arg arg;
    arg.type = Type::Int;
    arg.i = value;
    return arg;
}

Arg Arg::Flag(bool value) {
    Arg arg;
    arg.type = Type::Flag;
    arg.flag = value;
    return arg;
}

void SetPlatformLayer(PlatformLayer* layer) {
    g_layer.store(layer);
}

PlatformLayer* GetPlatformLayer() {
    return g_layer.load();
}

CallResult CallStaticMethod(const std::string& className, const std::string& method,
                            const std::vector<Arg>& args, ResultType result) {
    PlatformLayer* layer = g_layer.load();
    if (layer == nullptr) {
        return CallResult{};
    }
    return layer->CallStatic(className, method, args, result);
}

}  // namespace plat
