#include "core/app_hooks.h"

#include <ctime>
#include <random>
#include <utility>

namespace {

AppHooks& Installed() {
    static AppHooks hooks;
    return hooks;
}

}  // namespace

AppHooks SetAppHooks(AppHooks hooks) {
    AppHooks previous = std::move(Installed());
    Installed() = std::move(hooks);
    return previous;
}

int CurrentClientTime() {
    std::function<int()> clock = Installed().clientTime;
    if (clock) {
        return clock();
    }
    return static_cast<int>(std::time(nullptr));
}

int RandomInt(int a, int b) {
    if (b <= a) {
        return a;
    }
    std::function<int(int, int)> random = Installed().random;
    if (random) {
        return random(a, b);
    }
    static std::minstd_rand generator(static_cast<unsigned>(std::time(nullptr)));
    const long long span = static_cast<long long>(b) - a;
    return static_cast<int>(a + static_cast<long long>(generator() % span));
}

void UnlockPlatformAchievement(int id) {
    std::function<void(int)> unlock = Installed().unlockAchievement;
    if (unlock) {
        unlock(id);
    }
}
