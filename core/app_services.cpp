#include "core/app_services.h"

#include <ctime>
#include <random>
#include <utility>

namespace {

RandomSource& InstalledSource() {
    static RandomSource source;
    return source;
}

AchievementUnlock& InstalledUnlock() {
    static AchievementUnlock unlock;
    return unlock;
}

}  // namespace

int RandomInt(int a, int b) {
    if (b == a) {
        return a;
    }
    // Copied first: a source may install another while it runs.
    RandomSource source = InstalledSource();
    if (source) {
        return source(a, b);
    }
    // Same arithmetic as the controller's Random: a + value mod (b - a). With
    // b below a the remainder keeps the value's sign, so the result lies in
    // [a, a + (a - b)); the drop-money rule relies on that.
    static std::minstd_rand generator(static_cast<unsigned>(std::time(nullptr)));
    const long long span = static_cast<long long>(b) - a;
    const long long value = static_cast<long long>(generator());
    return static_cast<int>(a + value % span);
}

RandomSource SetRandomSource(RandomSource source) {
    RandomSource previous = std::move(InstalledSource());
    InstalledSource() = std::move(source);
    return previous;
}

void UnlockPlatformAchievement(int id) {
    AchievementUnlock unlock = InstalledUnlock();
    if (unlock) {
        unlock(id);
    }
}

AchievementUnlock SetAchievementUnlock(AchievementUnlock unlock) {
    AchievementUnlock previous = std::move(InstalledUnlock());
    InstalledUnlock() = std::move(unlock);
    return previous;
}
