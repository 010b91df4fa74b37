/*
 * Flies a bonus creature along a closed curve and pays out one reward when it is tapped. Setting
 * it up starts the flight and its sound and fixes the gold amount, so a later stage change does
 * not alter the gift. If the flight runs out, the fairy fades and removes itself. A tap cuts the
 * flight short, and a single random draw then picks the shop, the gold or a skill, which go to the
 * running battle layer or to the battle scene.
 */
#include "play/fairy.h"

#include "app/document.h"
#include "battle_ui/battle_ui_layer.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "play/base_scene.h"

namespace {

// One loop of the flight: out to the left, turn, back to the start, turn.
eng::TimedAction* FlightLoop(Fairy* fairy, float step) {
    using eng::BezierPath;
    using eng::BezierTo;
    using eng::Vec2;
    // Each curve starts where the one before ended, and the last returns to (1250, 495). That
    // point must match the start position, or the fairy would fly a different first loop. The two
    // flips cancel out, so each loop begins facing the same way.
    return eng::Sequence::create({
        BezierTo::create(step, BezierPath{Vec2(1250, 550), Vec2(1060, 550), Vec2(960, 495)}),
        BezierTo::create(step, BezierPath{Vec2(860, 440), Vec2(670, 440), Vec2(670, 495)}),
        eng::CallFunction::create([fairy] { fairy->SetFlipX(); }),
        BezierTo::create(step, BezierPath{Vec2(670, 550), Vec2(860, 550), Vec2(960, 495)}),
        BezierTo::create(step, BezierPath{Vec2(1060, 440), Vec2(1250, 440), Vec2(1250, 495)}),
        eng::CallFunction::create([fairy] { fairy->SetFlipX(); }),
    });
}

}  // namespace

Fairy* Fairy::create() {
    auto* fairy = new Fairy();
    if (!fairy->init()) {
        fairy->release();
        return nullptr;
    }
    fairy->autorelease();
    return fairy;
}

bool Fairy::init() {
    if (!eng::Armature::init()) {
        return false;
    }
    eng::ArmatureDataManager::Instance().addArmatureFileInfo(kArmatureFile);
    initWithName(Document::getFileNameFromPath(kArmatureFile));
    playMovement(kMovementIdle);
    setPosition(kStartX, kStartY);
    RunFlight();
    soundId = Document::getInstance()->PlayEffectRIndex(kSoundFlying);
    const Share::Stage* stage = GameData::getInstance()->getCurrentStage();
    money = stage != nullptr ? stage->drop_money : Number(0);
    return true;
}

void Fairy::RunFlight() {
    // A loop is four curves of 0.5 s, so six loops take 12 s and an untouched fairy is gone after
    // 12.15 s.
    runAction(eng::Sequence::create({
        eng::Repeat::create(FlightLoop(this, kFlightStepSeconds), kFlightLoops),
        eng::FadeOut::create(kFadeAwaySeconds),
        eng::RemoveSelf::create(),
    }));
}

void Fairy::SetFlipX() {
    setScaleX(-getScaleX());
}

void Fairy::Click() {
    // The caught fairy stays in the scene for its 0.2 s fade, where the scene can still find it by
    // tag. The flag keeps a second tap in that time from paying again.
    if (clicked) {
        return;
    }
    clicked = true;
    playMovement(kMovementDie);
    // Must come before the new sequence is started, since it would stop that one too. Without it
    // the flight would go on during the fade.
    stopAllActions();
    runAction(eng::Sequence::create(
        {eng::FadeOut::create(kFadeCaughtSeconds), eng::RemoveSelf::create()}));

    Document* doc = Document::getInstance();
    GameData* gd = GameData::getInstance();
    const Resource::Account* account = gd->resourceData.account.get();
    // The shop is offered only while it is closed; at its closing second it
    // still counts as open.
    int shopChance = 0;
    if (account != nullptr && account->fairy_shop_end_time < doc->getCurrentClientTime()) {
        shopChance = gd->levelData.fairy_shop_open_per;
    }
    int draw = doc->Random(0, 100);
    BattleUILayer* layer = BattleUILayer::getRunning();
    // One draw decides among all three rewards. With a shop chance of 20, draws 0 to 19 open the
    // shop, 20 to 69 give a skill and 70 to 99 give gold. While the shop is open the chance is 0,
    // and 0 to 69 all give a skill.
    if (draw < shopChance) {
        if (layer != nullptr) {
            layer->OpenFairyShop();
        }
    } else if (draw > kGoldDrawAbove) {
        if (layer != nullptr) {
            layer->FairyADShow(money * Number(gd->levelData.fairy_money_mul));
        }
    } else {
        GiveSkill();
    }

    gd->FairyKill();
    doc->StopEffect(soundId);
    doc->PlayEffect(kSoundCaught);
    int stageLevel = account != nullptr ? account->progress_stage : 0;
    doc->EventTracking(1, "FAIRY", std::to_string(stageLevel));
}

void Fairy::GiveSkill() {
    Document* doc = Document::getInstance();
    GameData* gd = GameData::getInstance();
    // The draw adds 0 to 4, which gives the skills 101 to 105.
    int index = kFirstSkill + doc->Random(0, kSkillCount);
    const Share::ActiveSkill* skill = gd->getActiveSkillData(index);
    if (skill == nullptr) {
        Document::ShowMessage("ERROR -- no fairy skill %d", index);
        return;
    }
    // Must precede the scene call: the scene starts automatic taps only when it finds a type 1
    // skill already on the running list.
    gd->AddActiveSkill(index, kSkillEntryFairy);
    if (auto* scene = doc->getBattleScene<BaseScene>()) {
        scene->Skill(skill, skill->data1, Number(0));
    }
}
