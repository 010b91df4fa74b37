#pragma once
// WorldbossMonster: the raid boss. It has no hit points and never dies:
// every hit adds to the raid scene's damage totals. While the scene's
// shield is up a tap only counts the shield down. Hero damage per second is
// saved in whole steps (nothing is saved until the pending damage is above
// 1). Damage numbers show only while the scene shows them.
//
// Main thread only.
#include "core/number.h"
#include "core/share_records.h"
#include "play/base_monster.h"

class WorldBossScene;

class WorldbossMonster : public BaseMonster {
public:
    // Weak points of a raid boss: what kind of hero deals more.
    enum WeakPoint : int {
        WeakNone = 0,
        WeakAtkType0 = 1,
        WeakAtkType1 = 2,
        WeakTaps = 3,  // taps use the weak tap damage
        WeakClass0 = 4,
        WeakClass3 = 5,
        WeakClass1 = 6,
        WeakClass2 = 7,
        WeakType1 = 8,
    };
    static constexpr int kMechanicBoss = 1;  // its roar differs
    static constexpr int kMechanicRoar = 69;
    static constexpr int kOtherRoar = 68;
    static constexpr int kCriticalSound = 20;
    static constexpr int kShieldHitSoundFirst = 62;  // 62 or 63
    static constexpr int kTapSoundFirst = 17;        // 17 to 19
    static constexpr int kHeroHitSoundBase = 100;

    // Autoreleased; null when it cannot be built (no record).
    static WorldbossMonster* create(const Share::WorldBossBoss* boss, WorldBossScene* scene);

    bool init(const Share::WorldBossBoss* boss, WorldBossScene* scene);

    // ---- the base's operations ----
    void AnimationEventCallback(eng::Armature* armature, eng::MovementEventType type,
                                const std::string& movement) override;
    void ChangeState(State next) override;
    void ClickDamage(const eng::Vec2& point) override;
    void Damage(Number n) override;
    void DamagePercent(float percent) override {}
    void DpsDamage(float dt) override;
    void ShowDamageTextDelay(Resource::Character* hero, float delay) override;
    void ShowDamageText(Number value, DamageTextType style) override;
    using BaseMonster::CreateEffect;
    void CreateEffect(int index, int slot) override;
    void CreateCoin() override {}
    bool IsClickDamageAble() override { return state < State::Die; }
    bool IsCritical() override;
    void Die() override {}
    float getHpPercent() override { return 0.0f; }

    // Adds saved hero damage to the totals.
    void SaveDamage(Number d);
    // The damage per second against this boss, by its weak point.
    Number getDpsRate() const;
    // Whether the hero has the advantage against this boss.
    bool HasAdvantage(const Resource::Character* hero) const;

    // ---- fields, after the base ----
    WorldBossScene* worldBossScene = nullptr;
    const Share::WorldBossBoss* bossData = nullptr;
    bool weakPointSeen = false;  // taps used the weak tap damage
};
