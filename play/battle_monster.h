#pragma once
// BattleMonster: the monster of the main battle. One class for the three
// design monster types: a normal monster (a boss is a normal monster on a
// boss stage), the goblin and the treasure monster. It takes taps (critical
// rolls, tap damage, the per-tap gold coin), the party's damage per second by
// its weak point, percentage damage, shows the floating damage numbers, and
// on death drops its coins and asks the scene for the next monster. The goblin
// takes no damage: each tap draws one reward, and it leaves after ten seconds.
//
// Main thread only.
#include <map>

#include "core/number.h"
#include "core/share_records.h"
#include "play/base_monster.h"

class BattleScene;

// What one goblin gave, shown by the goblin reward popup.
struct GoblinRewardData {
    Number money;                        // gold, with the gold bonus
    int cashCount = 0;                   // gems
    std::map<int, int> characterStones;  // hero design index -> stones
    std::map<int, int> weaponStones;     // weapon design index -> stones
};

class BattleMonster : public BaseMonster {
public:
    // The goblin's hit points; it loses one a second.
    static constexpr int kGoblinHp = 10;
    // Coin kinds of a drop (BattleCoin).
    static constexpr int kCoinGold = 0;
    static constexpr int kCoinWeaponStone = 1;
    static constexpr int kCoinHeroStone = 2;
    static constexpr int kCoinGem = 3;
    // Effects: boss auras in front and behind, the lucky-drop sparkle.
    static constexpr int kBossFrontEffect = 14;
    static constexpr int kBossBackEffect = 15;
    static constexpr int kLuckyCoinEffect = 981;
    // The highest design grade a goblin's hero and weapon stone may have.
    static constexpr int kGoblinHeroMaxGrade = 3;
    static constexpr int kGoblinWeaponMaxGrade = 2;
    static constexpr const char* kDamageFont = "UI/font_damage.fnt";

    static BattleMonster* create(const Share::Monster* monster, BattleScene* scene);

    using BaseMonster::init;
    bool init(const Share::Monster* monster, BattleScene* scene);

    void ClickDamage(const eng::Vec2& point) override;
    void DamagePercent(float percent) override;
    void DpsDamage(float dt) override;
    void ShowDamageText(Number value, DamageTextType style) override;
    void CreateCoin() override;
    void Die() override;
    float getHpPercent() override;

    const Share::Stage* getStage() const { return stage; }
    const GoblinRewardData& getGoblinReward() const { return goblinReward; }
    bool isGoblin() const;

    // ---- fields, in this order ----
    const Share::Stage* stage = nullptr;  // the stage current at spawn
    BattleScene* battleScene = nullptr;
    GoblinRewardData goblinReward;  // goblins only

private:
    // One goblin reward (one per tap): its coin kind and value.
    void DrawGoblinReward(int& kind, Number& value);
    // A random owned-or-not hero of design type 0 and grade 3 or less, or a
    // weapon of grade 2 or less; 0 when the design holds none.
    int DrawGoblinHeroStone();
    int DrawGoblinWeaponStone();
    bool dead_ = false;
};
