/*
 * Reads and advances a daily quest's progress directly in the player's record.
 */
#include "core/daily_progress.h"

#include <climits>

namespace daily {

int Progress(const GameData& gd, int type) {
    const Resource::Daily_Quest* quest = gd.getRDailyQuestData(type);
    return quest ? quest->data : 0;
}

void AddProgress(GameData& gd, int type, int n) {
    Resource::Daily_Quest* quest = gd.getRDailyQuestData(type);
    if (quest == nullptr) {
        return;
    }
    // Summed in 64 bits and then clamped, so INT_MAX plus 1 stays INT_MAX instead of overflowing.
    const long long sum = static_cast<long long>(quest->data) + n;
    quest->data = sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

}  // namespace daily
