// The battle scene's set-up, frame loop, taps, stage flow, offline gold and
// user-data sync.
#include "play/battle_scene.h"

#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/document.h"
#include "app/server_action.h"
#include "battle_ui/battle_ui_layer.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "engine/input.h"
#include "play/battle_character.h"
#include "play/battle_coin.h"
#include "play/battle_monster.h"

namespace {

GameData* gd() {
    return GameData::getInstance();
}

Document* doc() {
    return Document::getInstance();
}

// False when there is no account, so the tutorial's special cases in UpdateBoss stay off.
bool TutorialAt(int step) {
    const Resource::Account* account = gd()->resourceData.account.get();
    return account != nullptr && account->tutorial_progress == step;
}

int AccountStageLevel() {
    const Resource::Account* account = gd()->resourceData.account.get();
    return account != nullptr ? account->stage_lv : 0;
}

// Z order of a hero unit by its party slot: the front row over the back.
int CharacterZOrder(int slot) {
    // Slots 1 and 3 are drawn at 5, slot 4 at 3, and the remaining slots 2 and 5 at 2.
    switch (slot) {
        case 1:
        case 3:
            return 5;
        case 4:
            return 3;
        default:
            return 2;
    }
}

}  // namespace

// ---- creation ----

BattleScene* BattleScene::create() {
    return eng::CreateNode<BattleScene>();
}

BattleScene* BattleScene::create(const Share::WorldStage* stage, const Party& party, int button) {
    auto* scene = new BattleScene();
    if (!scene->init(stage, party, button)) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

BattleScene* BattleScene::create(bool fromRaid) {
    auto* scene = new BattleScene();
    if (!scene->init(fromRaid)) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

BattleScene::BattleScene() {
    // Fairy times are measured on elapsedTime, which counts this scene's frames, so a new scene
    // starts its wait afresh.
    nextFairyTime = kFirstFairySeconds + doc()->Random(0, kFairySpread);
}

// Builds a scene without the battle: init then skips InitBattle, and onEnter and update return
// early.
BattleScene::BattleScene(NoSetUp) : setUp_(false) {}

BattleScene::~BattleScene() = default;

bool BattleScene::init() {
    if (!BaseScene::init()) {
        return false;
    }
    return !setUp_ || InitBattle();
}

bool BattleScene::init(const Share::WorldStage* stage, const Party& party, int button) {
    // Read in ProgressBackground, which runs from onEnter, so setting it during init is early
    // enough. The away gold is still credited; just its popup is held back.
    showOfflinePopup = false;
    if (!init()) {
        return false;
    }
    if (uiLayer != nullptr) {
        // The popup can open only now, because uiLayer is made by InitBattle inside init().
        uiLayer->initWorldPopup(stage, party, button);
    }
    return true;
}

bool BattleScene::init(bool fromRaid) {
    showOfflinePopup = false;
    // Makes the next ProgressBackground use the world boss time instead of the battle time; it is
    // cleared there after one use.
    fromWorldboss = fromRaid;
    if (!init()) {
        return false;
    }
    if (uiLayer != nullptr) {
        uiLayer->initWorldbossPopup();
    }
    return true;
}

bool BattleScene::InitBattle() {
    // Made first, as its failure is the one that fails the set-up: leaving here means nothing has
    // been scheduled or spawned yet.
    uiLayer = BattleUILayer::create();
    if (uiLayer == nullptr) {
        return false;
    }
    CreateHelpMonster();
    // Fills the cached stage flags and the boss timer before the frame loop is scheduled, since
    // UpdateBoss relies on both.
    CheckStage();
    addChild(uiLayer, kUILayerZOrder);
    AddInputListener();
    initBackground();
    SpawnMonster();
    scheduleUpdate();
    schedule([this](float dt) { UpdateSec(dt); }, 1.0f, "UpdateSec");
    SetUIMin(false);
    AddHelpMonster();
    // No skill survives a return to the battle.
    gd()->RemoveAllActiveSkill();
    return true;
}

void BattleScene::onEnter() {
    BaseScene::onEnter();
    if (!setUp_) {
        return;
    }
    // May run again on a later entry without doubling the party: units whose hero is unchanged are
    // kept.
    CreateCharacter();
    PlayBackgroundAction(kBackgroundIdle);
    if (const Share::Stage* stage = gd()->getCurrentStage()) {
        if (stage->stagePackData != nullptr) {
            initBackgroundEffect(stage->stagePackData->backgroundData);
        }
    }
    // Comes before SendUUD, so the gold earned while away is already credited when the sync is
    // requested.
    ProgressBackground();
    SendUUD();
}

// ---- frame loop ----

void BattleScene::update(float dt) {
    if (!setUp_) {
        return;
    }
    elapsedTime += dt;
    UpdateUUD(dt);
    // Runs before the monster's damage step. A timeout can replace the monster, which is why the
    // pointer is read and tested afterwards.
    UpdateBoss(dt);
    UpdateSkillTime(dt);
    UpdateFairy();
    UpdateComboTime(dt);
    gd()->CheckEvent();
    if (monster != nullptr) {
        monster->DpsDamage(dt);
    }
    if (uiLayer != nullptr) {
        uiLayer->update(dt);
    }
    // A copy: a unit's update may change the party's units.
    std::vector<BattleCharacter*> units;
    for (const auto& entry : characters) {
        units.push_back(entry.second);
    }
    for (BattleCharacter* unit : units) {
        unit->Update(dt);
    }
}

void BattleScene::UpdateSec(float) {
    // Hands the last second's hits over as rates and starts again from zero. Clearing
    // secondTapCount also reopens the tap limit in onTouchesBegan.
    gd()->SetCriClickSec(criticalTapCount);
    gd()->SetClickSec(tapCount);
    criticalTapCount = 0;
    tapCount = 0;
    secondTapCount = 0;
}

// ---- taps and combo ----

void BattleScene::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    for (size_t i = 0; i < touches.size(); ++i) {
        const eng::Vec2 point = touches[i]->getLocation();
        // The fairy is tried first and for all fingers, including those past kMaxFingers. A tap it
        // takes does not count against the limit per second and does not hit the monster.
        if (TapFairy(point)) {
            continue;
        }
        if (static_cast<int>(i) >= kMaxFingers || monster == nullptr) {
            continue;
        }
        ++secondTapCount;
        // The finger is counted before the test, so exactly kMaxTapsPerSecond of them get through
        // between two calls of UpdateSec.
        if (secondTapCount > kMaxTapsPerSecond) {
            continue;
        }
        // Extra hits come on top of the limit: with an extraHitCount of 2 one finger lands three
        // hits, and each accepted hit adds to the combo. The pointer is read again before each
        // hit, so one cleared in between ends the loop.
        for (int hit = 0; hit < 1 + extraHitCount && monster != nullptr; ++hit) {
            monster->ClickDamage(point);
        }
    }
}

void BattleScene::AddClickCombo() {
    ++comboCount;
    // Each hit restarts the wait, so the combo lasts as long as no gap reaches kComboSeconds.
    comboTime = 0.0f;
    gd()->CalStatCombo(comboCount);
}

void BattleScene::UpdateComboTime(float dt) {
    comboTime += dt;
    // The timer also runs with no combo going, so while nobody taps the combo stats are reset
    // again after each kComboSeconds.
    if (comboTime >= kComboSeconds) {
        comboCount = 0;
        comboTime = 0.0f;
        gd()->CalStatCombo(0);
    }
}

void BattleScene::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (key != eng::KeyCode::kBack || uiLayer == nullptr) {
        return;
    }
    if (!gd()->isTotorialEnd()) {
        uiLayer->CreatePopupGameExit();
    } else {
        uiLayer->ClosePopupAll();
    }
}

// ---- stages ----

void BattleScene::CheckStage() {
    // Refreshes flags that are copies, not live values. It must be called after the current stage
    // or the account's level changes, or MonsterKill and UpdateBoss act on the old stage.
    const Share::Stage* stage = gd()->getCurrentStage();
    // The top stage is the one at the account's own level; kills on lower stages do not count
    // towards a clear.
    isTopStage = stage != nullptr && stage->lv == AccountStageLevel();
    isBossStage = stage != nullptr && stage->is_boss;
    if (isBossStage) {
        bossTime = gd()->statData.bossClearTime;
    }
}

void BattleScene::UpdateBoss(float dt) {
    // During the frozen tutorial step the timer stands still, so the boss cannot time out.
    if (!isBossStage || TutorialAt(kTutorialBossFrozen)) {
        return;
    }
    bossTime -= dt;
    if (bossTime > 0.0f) {
        return;
    }
    // Refilled before the outcome is handled, so the next frame does not count as another timeout.
    bossTime = gd()->statData.bossClearTime;
    if (TutorialAt(kTutorialBossStep)) {
        gd()->SetTotiralProgress(kTutorialBossDone);
    }
    if (autoMove) {
        // Switched off before stepping back. Failing at level 10 moves to 9; with autoMove still
        // on, the first kill there would send the party straight back to 10.
        autoMove = false;
        const Share::Stage* stage = gd()->getCurrentStage();
        ChangeStage((stage != nullptr ? stage->lv : 1) - 1);
    } else {
        // Without autoMove the party stays on the boss stage and faces a newly spawned monster.
        // One that is already dying is left alone, as its successor is booked.
        ChangeMonster();
    }
    doc()->EventTracking(0, "FAIL", std::to_string(AccountStageLevel()));
}

void BattleScene::MonsterKill() {
    // Called from BattleMonster::Die. A boss needs one kill: on the top stage it clears the stage,
    // on a lower one autoMove leads back to the account's level.
    if (isBossStage) {
        bossTime = gd()->statData.bossClearTime;
        if (isTopStage) {
            StageClear();
        } else if (autoMove) {
            ChangeStage(AccountStageLevel());
        }
        return;
    }
    if (isTopStage) {
        ++stageKillCount;
        // An ordinary top stage is cleared by a number of kills: with a stageClearNum of 10 the
        // tenth kill resets the counter and clears. Lower stages skip the counter.
        if (stageKillCount >= gd()->statData.stageClearNum) {
            stageKillCount = 0;
            StageClear();
        }
        return;
    }
    if (autoMove) {
        ChangeStage(AccountStageLevel());
    }
}

void BattleScene::StageClear() {
    // Reported first, while the boss flag and the account's level still describe the stage that
    // was beaten; the two calls below may change both.
    if (isBossStage) {
        doc()->EventTracking(0, "SUCCESS", std::to_string(AccountStageLevel()));
    }
    gd()->StageClear();
    CheckStage();
    DoNetwork(ServerAction::Stage_Clear, nullptr);
    if (autoMove) {
        ChangeStage(AccountStageLevel());
    }
}

bool BattleScene::ChangeStage(int level) {
    // A refused level returns before anything is touched, so background, monster, counter and
    // server stay as they were.
    if (!gd()->SetStage(level)) {
        return false;
    }
    ChangeStage();
    auto payload = std::make_unique<HttpPayload>();
    payload->ints = {level};
    DoNetwork(ServerAction::Change_Cur_Stage, std::move(payload));
    // Progress does not carry over: going away and coming back starts the kill count at zero.
    stageKillCount = 0;
    // Describes the new stage by now, because ChangeStage() has ended with CheckStage.
    if (isBossStage) {
        doc()->EventTracking(0, "ENTER", std::to_string(level));
    }
    return true;
}

void BattleScene::ChangeStage() {
    initBackground();
    // May run before CheckStage because a new monster reads its stage from GameData, not from the
    // scene's flags.
    ChangeMonster();
    CheckStage();
}

void BattleScene::initBackground() {
    const Share::Stage* stage = gd()->getCurrentStage();
    if (stage == nullptr || stage->stagePackData == nullptr) {
        return;
    }
    const Share::StagePack* pack = stage->stagePackData;
    // Stages that share a background keep the one on screen instead of rebuilding it.
    if (pack->BackgroundIndex == backgroundIndex) {
        return;
    }
    backgroundIndex = pack->BackgroundIndex;
    BaseScene::initBackground(pack->backgroundData);
}

// ---- monsters ----

void BattleScene::SpawnMonster() {
    const Share::Monster* design = gd()->getRandomMonster();
    if (design == nullptr) {
        return;
    }
    BattleMonster* spawned = BattleMonster::create(design, this);
    if (spawned == nullptr) {
        return;
    }
    // Just the pointer is replaced. A dying predecessor remains a child of the scene until it is
    // removed, so two monsters can be present for a while.
    monster = spawned;
    addChild(spawned, kZMonster);
}

void BattleScene::ChangeMonster() {
    if (monster == nullptr || monster->state == BaseMonster::State::Die) {
        return;  // a dead monster brings the next one itself
    }
    BaseMonster* old = monster;
    // Cleared before the removal, which may free the old monster, so the scene does not hold a
    // dead pointer if SpawnMonster finds no design.
    monster = nullptr;
    old->removeFromParent();
    SpawnMonster();
}

void BattleScene::RemoveMonster(BaseMonster* which) {
    if (which == nullptr) {
        return;
    }
    // A dead monster may be removed after its successor has spawned. Without this test that late
    // removal would clear the pointer to the new one.
    if (which == monster) {
        monster = nullptr;
    }
    which->removeFromParent();
}

BattleMonster* BattleScene::getBattleMonster() const {
    return dynamic_cast<BattleMonster*>(monster);
}

void BattleScene::SaveMonsterHP() {
    if (monster != nullptr) {
        monster->SaveMonsterHP();
    }
}

// ---- coins ----

void BattleScene::RemoveCoin(BattleCoin* coin) {
    // Takes the coin out of the list and nothing more; the node stays in the scene. A coin that is
    // not listed is ignored.
    for (auto it = coins.begin(); it != coins.end(); ++it) {
        if (*it == coin) {
            coins.erase(it);
            return;
        }
    }
}

void BattleScene::RemoveCoinAll() {
    // Each coin leaves the list before it is collected, so that a coin whose
    // collection does not reach RemoveCoin (already collected) cannot stall
    // the loop or be collected twice.
    while (!coins.empty()) {
        BattleCoin* coin = coins.front();
        coins.erase(coins.begin());
        coin->RemoveCoin();
    }
}

// ---- hero units ----

void BattleScene::CreateCharacter() {
    for (int slot = 1; slot <= 5; ++slot) {
        auto partyIt = gd()->battleParty.find(slot);
        Resource::Character* hero = partyIt != gd()->battleParty.end() ? partyIt->second : nullptr;
        bool stays = false;
        auto unitIt = characters.find(slot);
        if (unitIt != characters.end()) {
            BattleCharacter* unit = unitIt->second;
            // The same hero in the same slot keeps its unit; an emptied slot or another hero falls
            // to the branch that removes it.
            if (unit->character == hero && hero != nullptr) {
                stays = true;
            } else {
                characters.erase(unitIt);
                Resource::Character* shown = unit->character;
                if (shown != nullptr && shown->share != nullptr &&
                    shown->share->activeSkillData != nullptr) {
                    // The departing hero's active skill is ended with its unit, so its effect does
                    // not run on without the hero. The hero is read before removeFromParent, after
                    // which the unit may no longer exist.
                    SkillEndWithType(shown->share->activeSkillData->type);
                }
                unit->removeFromParent();
            }
        }
        if (hero == nullptr || stays) {
            continue;
        }
        BattleCharacter* unit = BattleCharacter::create(hero, 0);
        if (unit == nullptr) {
            continue;
        }
        characters[hero->pos] = unit;
        addChild(unit, CharacterZOrder(slot));
    }
}

BattleCharacter* BattleScene::getBattleCharacter(int heroIndex) const {
    for (const auto& entry : characters) {
        const Resource::Character* hero = entry.second->character;
        // Searches by the hero's design index, not by party slot, and gives null when that hero
        // has no unit in the scene.
        if (hero != nullptr && hero->share_character_index == heroIndex) {
            return entry.second;
        }
    }
    return nullptr;
}

// ---- fairy ----

void BattleScene::UpdateFairy() {
    if (!gd()->isTotorialEnd()) {
        return;
    }
    if (static_cast<float>(nextFairyTime) < elapsedTime) {
        // The next time is added to the planned one rather than to elapsedTime, so a late frame
        // does not push back later fairies.
        nextFairyTime += kNextFairySeconds + doc()->Random(0, kFairySpread);
        CreateFairy();
    }
}

void BattleScene::SetUIMin(bool min) {
    ShowHelpMonster(gd()->isTotorialEnd() && !min);
}

// ---- gold earned while away ----

void BattleScene::ProgressBackground() {
    // During the tutorial just the popup is suppressed; the gold and the kills below are still
    // booked.
    if (!gd()->isTotorialEnd()) {
        showOfflinePopup = false;
    }
    const Share::Stage* stage = gd()->getCurrentStage();
    if (stage == nullptr) {
        return;
    }
    const StatData& stats = gd()->statData;
    const double spawnInterval =
        doc()->getDataDoubleValue(DataTable::Level, "Monster_Spawn_Interval");

    int away = gd()->getBattleProgressTime();
    if (fromWorldboss) {
        away = gd()->getWorldbossProgressTime();
        fromWorldboss = false;
    }
    // Server times out of order give no progress, never a loss.
    away = std::max(away, 0);

    int kills = 0;
    Number gold(0);
    // With no away dps the kill time cannot be worked out, so kills and gold stay at zero.
    if (stats.awayDps > Number(0)) {
        // One kill costs the time to wear down the stage's hp plus the wait for the next spawn. If
        // these are 10 and 2 seconds, 3600 seconds away make 300 kills, paid at 300 times
        // drop_money before the two bonuses.
        const double perKill =
            static_cast<double>(stage->hp.CalFloatShare(stats.awayDps)) + spawnInterval;
        if (perKill > 0.0) {
            const double count = std::floor(static_cast<double>(away) / perKill);
            // Capped before the cast, because converting a double too large for an int is
            // undefined in C++.
            kills = count >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(count);
            gold = Number(kills) * stage->drop_money;
            gold *= Document::PercentIntToFloat(stats.goldPercent);
            gold *= Document::PercentIntToFloat(stats.awayGoldPercent);
        }
        // The boss cannot be beaten in time.
        if (stage->is_boss && perKill > std::trunc(stats.bossClearTime)) {
            kills = 0;
            gold = Number(0);
        }
    }
    // The popup shows the amount AddMoney returns, not the one worked out above.
    gold = gd()->AddMoney(gold);
    gd()->MonsterKill(stage, Number(kills));
    if (showOfflinePopup && uiLayer != nullptr) {
        uiLayer->CreatePopupBackProg(Number(kills), gold);
    }
}

// ---- user-data sync ----

int BattleScene::getSyncInterval() const {
    const int seconds = gd()->levelData.uud_update_time;
    // A missing or negative setting falls back to the default; a zero interval would make a sync
    // due on the first frame that is not waiting.
    return seconds > 0 ? seconds : kDefaultSyncSeconds;
}

void BattleScene::UpdateUUD(float dt) {
    // The timer stands still while a sync is pending, so no second one is started from here.
    if (userUpdatePending) {
        return;
    }
    userUpdateTime += dt;
    if (userUpdateTime >= static_cast<float>(getSyncInterval())) {
        SendUUD();
    }
}

void BattleScene::SendUUD() {
    userUpdateTime = 0.0f;
    userUpdatePending = true;
    DoNetwork(ServerAction::Update_User, nullptr);
}

void BattleScene::ResetUUD() {
    // Restarts the wait for the next sync but leaves userUpdatePending as it is.
    userUpdateTime = 0.0f;
}
