// The battle scene's hero skills, automatic taps, and its server actions
// with their answers.
#include <string>
#include <utility>

#include "app/document.h"
#include "app/in_app_purchase.h"
#include "app/network.h"
#include "app/server_action.h"
#include "battle_ui/battle_ui_layer.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "play/animation_object.h"
#include "play/battle_character.h"
#include "play/battle_monster.h"
#include "play/battle_scene.h"

namespace {

// Skill types the battle scene acts on.
constexpr int kSkillDamage = 0;
constexpr int kSkillAutoTap = 1;
constexpr int kSkillPowerBoost = 8;
constexpr int kSkillStageHpDamage = 13;
constexpr int kSkillTimeBoost = 14;
constexpr int kSkillExtraHits = 15;
constexpr int kSkillSuddenDeath = 20;

// SkillEndWithType unschedules by this same key, so the timer stops only while both places share
// the constant.
constexpr const char* kAutoTapKey = "UpdateAutoClickSkill";

GameData* gd() {
    return GameData::getInstance();
}

Document* doc() {
    return Document::getInstance();
}

bool IsOneOf(int type, std::initializer_list<int> types) {
    for (int t : types) {
        if (t == type) {
            return true;
        }
    }
    return false;
}

// Types whose power the boost, the combo rate and the skill percent raise.
bool IsDirectPowerType(int type) {
    return IsOneOf(type, {0, 13, 15, 20});
}

// Types the game data scales through the hero's skill value factor.
bool IsValueType(int type) {
    // Type 1 is in neither this list nor the direct one, because Skill divides its power instead
    // of multiplying it.
    return (type >= 2 && type <= 7) || (type >= 9 && type <= 12) || type == 17 || type == 19;
}

// Types whose duration a time boost stretches.
bool IsTimedType(int type) {
    // Type 15 is both a direct power type and a timed one, so one cast of it can use both boosts.
    // Types 0, 13 and 20 are left out, so their casts set no time factor.
    return (type >= 1 && type <= 7) || (type >= 9 && type <= 12) || IsOneOf(type, {15, 17, 19});
}

}  // namespace

// ---- hero skills ----

float BattleScene::ConsumeBoost(int type, bool& used) {
    // The value and the owner are read before the entry is removed, and the boost pointer is not
    // used after that. The fallback of 1.0 is the neutral base to which Skill adds the hero's own
    // bonuses.
    used = false;
    const int index = gd()->FindRunningSkill(type);
    if (index < 0) {
        return 1.0f;
    }
    Resource::ActiveSkill* boost = gd()->runningSkills[static_cast<size_t>(index)];
    const float value = boost->value;
    // Only an entry of kind 1 has an owner whose skill must be ended. For other kinds the owner
    // stays null and just the list entry goes.
    Resource::Character* owner = boost->entryKind == 1 ? boost->owner : nullptr;
    used = true;
    if (owner != nullptr) {
        SkillEnd(owner);
    }
    gd()->RemoveActiveSkill(index);
    return value;
}

void BattleScene::Skill(Resource::Character* hero) {
    // These checks come before the boosts are consumed, so a hero without usable skill data does
    // not use up a running boost.
    if (hero == nullptr || hero->share == nullptr || hero->share->activeSkillData == nullptr ||
        hero->activeSkill == nullptr) {
        return;
    }
    bool powerUsed = false;
    bool timeUsed = false;
    // Both boosts are taken whatever type is being cast, and before AddActiveSkill below registers
    // this hero. A hero whose own skill is a boost therefore cannot consume the one it is just
    // starting.
    const float boostPower = ConsumeBoost(kSkillPowerBoost, powerUsed);
    const float boostTime = ConsumeBoost(kSkillTimeBoost, timeUsed);

    const Share::ActiveSkill* design = hero->share->activeSkillData;
    const int type = design->type;
    float power = hero->activeSkill->value;
    // The bonuses add up before they multiply. A boost of 2.0 with a passive of 0.5 and a combo
    // rate of 20 gives 2.0 + 0.5 + 0.2 = 2.7, so a type 0 skill of value 10 reaches 27 before the
    // skill percent. Without a boost the sum starts at 1.0.
    const float boost = boostPower + hero->passiveKind20Value + hero->combo25Rate / 100.0f;
    const bool raised = powerUsed || hero->combo25Rate > 0.0f;
    if (IsDirectPowerType(type)) {
        if (raised) {
            power *= boost;
        }
        power *= Document::PercentIntToFloat(hero->skillPercent);
    } else if (IsValueType(type)) {
        if (raised || hero->passiveKind20Value > 0.0f) {
            // The factor is kept on the hero and leaves the local power unchanged. It has to be
            // set before AddActiveSkill hands the hero to the game data.
            hero->skillValueMulti = boost;
        }
    } else if (type == kSkillAutoTap) {
        if (raised) {
            // Power is the interval between two automatic taps here, so a stronger boost must
            // shrink it: 0.3 s with a boost of 1.5 becomes 0.2 s.
            power /= boost;  // taps come faster
        }
    }
    if (timeUsed && IsTimedType(type)) {
        hero->skillTimeMulti = boostTime;
    }

    // The effect waits for the skill's delay, while the registration, the unit's animation and the
    // server action below happen at once. The power is captured by value, so changes to the hero
    // during the delay do not alter it.
    runAction(eng::Sequence::create({eng::Delay::create(hero->share->ActiveDelay),
                                     eng::CallFunction::create([this, design, power, hero] {
                                         SkillApply(design, power, hero);
                                     })}));
    PlayBackgroundAction(kBackgroundSkillStart);
    gd()->AddActiveSkill(hero);
    if (BattleCharacter* unit = getBattleCharacter(hero->share_character_index)) {
        unit->ActiveSkill();
    }
    auto payload = std::make_unique<HttpPayload>();
    payload->ints = {hero->share_character_index};
    DoNetwork(ServerAction::Skill_Use, std::move(payload));
    doc()->EventTracking(1, "SKILL", hero->share->name);
}

// Applies a skill's effect to the battle itself; types not listed change nothing here.
// Fairy::GiveSkill also calls it, with the record's data1 as the power and a damage of zero.
void BattleScene::Skill(const Share::ActiveSkill* skill, float power, Number damage) {
    if (skill == nullptr) {
        return;
    }
    switch (skill->type) {
        case kSkillDamage:
            if (monster != nullptr) {
                monster->Damage(damage * power);
            }
            break;
        case kSkillAutoTap:
            // One schedule and one effect for however many auto-tap skills
            // run; a second one landing while the first taps adds nothing.
            if (!autoTapScheduled_ && gd()->FindRunningSkill(kSkillAutoTap) >= 0) {
                // The first skill's power stays the tap interval until the last type 1 skill has
                // ended. The check of the running list also drops a delayed call that arrives
                // after its skill is over, which would otherwise start a timer with no later end
                // to stop it.
                autoTapScheduled_ = true;
                schedule([this](float dt) { UpdateAutoClickSkill(dt); }, power, kAutoTapKey);
                if (AnimationObject* effect = AnimationObject::createWithIndex(kAutoTapEffect)) {
                    effect->setPosition(
                        doc()->getDataPointValue(DataTable::Position, "Battle_Monster"));
                    // No pointer to the effect is kept; SkillEndWithType removes it by this tag.
                    addChild(effect, kEffectZOrder, kTagAutoTapEffect);
                }
            }
            break;
        case kSkillStageHpDamage:
            if (monster != nullptr) {
                monster->DamagePercent(power);
            }
            break;
        case kSkillExtraHits:
            // The cast drops the fraction, so a power of 4.5 stores 4. A later skill replaces the
            // count and does not add to it.
            extraHitCount = static_cast<int>(power);
            break;
        case kSkillSuddenDeath: {
            const int draw = doc()->Random(0, 100);
            if (power < static_cast<float>(draw) && monster != nullptr) {
                monster->DamagePercent(100.0f);
            }
            break;
        }
        default:
            break;
    }
}

void BattleScene::SkillEndWithType(int type) {
    if (type == kSkillAutoTap) {
        // The ended skill must already be off the running list when this is called. With two type
        // 1 skills running, the end of the first still finds the second, and the taps go on.
        if (gd()->FindRunningSkill(kSkillAutoTap) < 0 && autoTapScheduled_) {
            autoTapScheduled_ = false;
            unschedule(kAutoTapKey);
            removeChildByTag(kTagAutoTapEffect);
        }
    } else if (type == kSkillExtraHits) {
        extraHitCount = 0;
    }
}

void BattleScene::UpdateAutoClickSkill(float) {
    // The point lies within x 810 to 1049 and y 260 to 499. The tap goes straight to the monster
    // without passing through the touch handler. While there is no monster the timer keeps
    // running, and taps count again once one appears.
    const int x = doc()->Random(kAutoTapMinX, kAutoTapMaxX);
    const int y = doc()->Random(kAutoTapMinY, kAutoTapMaxY);
    if (monster != nullptr) {
        monster->ClickDamage(eng::Vec2(static_cast<float>(x), static_cast<float>(y)));
    }
}

bool BattleScene::isAutoTapping() const {
    return autoTapScheduled_;
}

// ---- server actions ----

void BattleScene::DoNetwork(int action, std::unique_ptr<HttpPayload> payload) {
    if (action == ServerAction::Daily_Quest_Reward || action == ServerAction::Rebirth) {
        SendUUD();  // the server rewards on current user data
    }
    std::weak_ptr<char> alive = alive_;
    Network::getInstance()->AddQueue(
        action, std::move(payload),
        [this, alive](HttpResultData result) {
            // The check must come before anything that uses the captured scene pointer, which
            // dangles once the scene is destroyed.
            if (!alive.expired()) {
                NetworkEndCallback(std::move(result));
            }
        },
        SceneType::Battle);
    if (action == ServerAction::Upgrade_Money_Lv || action == ServerAction::Upgrade_Touch_Lv ||
        action == ServerAction::Upgrade_Mastery_Lv) {
        SendUUD();
    }
}

void BattleScene::NetworkEndCallback(HttpResultData result) {
    const int action = result.action;
    // An answer passes two gates before its action is handled: no error text, then a result code
    // of Success. The purchase report is the one action that keeps the battle running after an
    // error text; with a failing result code it leads to the reconnect scene like the others.
    if (result.errorText.has_value()) {
        if (action == ServerAction::Reward_InappBuy) {
            // The grant must reach the server: the report goes again, after
            // a pause that grows while the server stays out of reach.
            if (InAppPurchase* purchase = doc()->getInAppPurchase()) {
                purchase->Resend();
            }
            return;
        }
        if (action == ServerAction::Change_Native_Login) {
            // The login is undone first, and then the path continues to the reconnect scene as for
            // other failed actions.
            doc()->DisconnectNativeLogin();
        }
        ChangeReconnectScene(0);
        return;
    }
    if (result.resultCode != ResultCode::Success) {
        ChangeReconnectScene(result.resultCode);
        return;
    }
    if (action == ServerAction::Update_User) {
        // An answer marked as a duplicate leaves the pending flag set; only an unmarked one clears
        // it.
        if (!result.isDuplicateQueued) {
            userUpdatePending = false;
        }
        return;
    }
    if (action == ServerAction::Rebirth) {
        // This branch returns before the overlay test at the end, so it has to lift the overlay
        // itself. The heroes and the stage are rebuilt before the battle slots are calculated.
        if (uiLayer != nullptr) {
            uiLayer->ServerWait(false, action, nullptr, kWaitOverlay);
        }
        CreateCharacter();
        ChangeStage();
        gd()->CalBattleSlot();
        return;
    }
    // Lists the actions whose successful answer lifts the overlay. An action sent with the overlay
    // up must be included, or its answer leaves the screen covered. The ranges have gaps: 57 to 64
    // and 66 to 68 are in, 65 is not.
    const bool waits =
        (action >= 18 && action <= 22) || action == 25 || action == 26 || action == 28 ||
        action == 29 || action == 32 || action == 34 || action == 37 || action == 38 ||
        action == 40 || (action >= 43 && action <= 50) || action == 52 || action == 53 ||
        action == 55 || (action >= 57 && action <= 64) || (action >= 66 && action <= 68);
    if (waits && uiLayer != nullptr) {
        uiLayer->ServerWait(false, action, nullptr, kWaitOverlay);
    }
}
