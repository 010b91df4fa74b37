// Artifacts (statues): the box price, the upgrade price, the pay back and the
// selling price, and the ability value. Prices are computed in double
// precision; a price beyond the int range clamps to its end.
#include <cmath>

#include "core/game_data.h"
#include "core/report.h"
#include "core/rule_math.h"

using rules::TruncInt;

// Turns a statue's level and its design record into prices and an ability value stored on the
// statue. SetStatueData writes the ownership state and links the design but computes nothing, so
// CalStatueData or CalStatueDataAll has to run afterwards. The selling price builds on the pay
// back, which in turn uses the box price at the current getStatueOwnNum(). When that number
// changes, the stored payBack and sellPrice of every owned statue go stale.
int GameData::CalStatueBoxPrice() const {
    return CalStatueBoxPrice(getStatueOwnNum() + 1);
}

// A count without an entry in the price table costs 0.
int GameData::CalStatueBoxPrice(int count) const {
    auto it = levelData.statue_price.find(count);
    return it == levelData.statue_price.end() ? 0 : it->second;
}

int GameData::CalStatueUpgradePrice(const Resource::Statue* statue) const {
    if (statue == nullptr || statue->share == nullptr) {
        return 0;
    }
    const Share::Statue& design = *statue->share;
    if (statue->lv < 2) {
        return design.upgrade_price;
    }
    // With base price 100 and ratio 1.5, level 3 gives 1.5^2 * 100 = 225.
    return TruncInt(std::pow(static_cast<double>(design.upgrade_price_ratio), statue->lv - 1) *
                    static_cast<double>(design.upgrade_price));
}

int GameData::CalStatueSellPayBack(const Resource::Statue* statue) const {
    if (statue == nullptr || statue->share == nullptr) {
        return 0;
    }
    const Share::Statue& design = *statue->share;
    double sum = 0.0;
    for (int i = 1; i < statue->lv; ++i) {
        if (i == 1) {
            sum += design.upgrade_price;
        } else {
            // Truncating at each level, not once at the end, decides the total. Base 100 and ratio
            // 1.5 at level 4 run 100, 250, 475.
            sum = static_cast<double>(
                TruncInt(sum + std::pow(static_cast<double>(design.upgrade_price_ratio), i - 1) *
                                   static_cast<double>(design.upgrade_price)));
        }
        if (sum >= 2147483647.0) {
            break;  // clamped; further levels cannot lower it
        }
    }
    return TruncInt(static_cast<double>(CalStatueBoxPrice(getStatueOwnNum())) + sum);
}

int GameData::CalStatueSellPrice(const Resource::Statue* statue) const {
    const double payBack = CalStatueSellPayBack(statue);
    const int raise = TruncInt(static_cast<float>(payBack) * levelData.statue_remove_add_price);
    // The sum is widened to long long so that it cannot overflow before the clamp.
    const int price =
        rules::ClampInt(static_cast<long long>(levelData.statue_remove_price) + raise);
    return price < levelData.statue_remove_price_max ? price : levelData.statue_remove_price_max;
}

// A statue that is not owned keeps its earlier figures. At level 1 the value is plain abil_data.
void GameData::CalStatueData(Resource::Statue* statue) {
    if (statue == nullptr || !statue->owned || statue->share == nullptr) {
        return;
    }
    statue->payBack = CalStatueSellPayBack(statue);
    statue->sellPrice = CalStatueSellPrice(statue);
    statue->upgradePrice = CalStatueUpgradePrice(statue);
    statue->value = statue->share->abil_data +
                    static_cast<float>(statue->lv - 1) * statue->share->abil_data_ratio;
}

void GameData::CalStatueDataAll() {
    for (auto& entry : resourceData.statues) {
        CalStatueData(entry.second.get());
    }
}

int GameData::CalStatueDPSUp() const {
    return statueDpsPercent;
}

void GameData::SetStatueData(long long index, int shareIndex, int lv, bool owned) {
    Resource::Statue* statue = getRStatueData(shareIndex);
    if (statue == nullptr) {
        ReportError("ERROR -- Statue(%d) not found, skipped", shareIndex);
        return;
    }
    // The mark tells of a statue just obtained, not of every answer about
    // one the player lacks.
    if (!statue->owned && owned) {
        newMarks[UI_NEW_STATUE] = true;
        statue->isNew = true;
    }
    statue->index = index;
    statue->share_statue_index = shareIndex;
    statue->lv = lv;
    statue->owned = owned;
    statue->share = getStatueData(shareIndex);
}
