// The raid's result and rank-up popups, and the lobby's boss figure.
#include "app/document.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "engine/layout_animation.h"
#include "engine/sprite_frame_cache.h"
#include "play/world_boss_scene.h"
#include "play/world_boss_ui_layer.h"
#include "ui/ui_helper.h"

namespace {

constexpr const char* kResultLayout = "Menu_World_BossRaid_Ingame_Result";
constexpr const char* kRankUpLayout = "Menu_World_BossRaid_Ingame_Result_RankUp";
// Serves both as the key of the text and as the first argument of FormatChecked, so the two can't
// drift apart.
constexpr const char* kRankUpPercentKey = "WorldbossRankUpPer";
constexpr int kPartySlots = 5;

UIHelper& Helper() {
    return *UIHelper::getInstance();
}

std::string UiText(const std::string& key) {
    return Document::getInstance()->getDataUiString(key);
}

const Resource::Account* Account() {
    return GameData::getInstance()->resourceData.account.get();
}

std::string RankPercent(float grade) {
    return FormatChecked(kRankUpPercentKey, UiText(kRankUpPercentKey), {grade});
}

}  // namespace

using WorldbossResult = WorldBossUILayer::WorldbossResult;
using WorldbossRankUp = WorldBossUILayer::WorldbossRankUp;

// ---- result ----

void WorldbossResult::Init(WorldBossUILayer* owner) {
    WorldbossPopupRoot::Init(owner, WorldBossUILayer::PopupResult,
                             Helper().getUIFileName(kResultLayout, true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    WorldBossScene* scene = owner->getScene();
    // A layout without a separate panel is searched from its root instead.
    eng::Widget* body = panel != nullptr ? panel : widget;
    touchPanel = h.FindChild<eng::Widget>(widget, "Panel");
    // The party in slot order, one panel each from the first.
    int shown = 0;
    if (scene != nullptr) {
        // Empty slots are skipped without using up a panel: with heroes in slots 1, 3 and 5,
        // panels 1, 2 and 3 are filled and the loop below disables panels 4 and 5. shown grows
        // before the panel lookup, so a panel missing from the layout does not shift the heroes
        // after it.
        for (const auto& [slot, hero] : scene->party) {
            if (hero == nullptr || shown >= kPartySlots) {
                continue;
            }
            ++shown;
            auto* heroPanel =
                h.FindChild<eng::Widget>(body, "Pnl_SelectedHero" + std::to_string(shown));
            if (heroPanel == nullptr) {
                continue;
            }
            if (hero->share != nullptr) {
                h.SetImage(h.FindChild<eng::Widget>(heroPanel, "Img_Pos"), hero->share->Icon);
            }
            h.SetGradeImage(h.FindChild<eng::Widget>(heroPanel, "Star_Panel"), hero->grade);
        }
    }
    // Starts at the first panel that got no hero. Without a scene shown is still 0, so panels 1 to
    // 5 are disabled.
    for (int i = shown + 1; i <= kPartySlots; ++i) {
        if (auto* empty = h.FindChild<eng::Widget>(body, "Pnl_SelectedHero" + std::to_string(i))) {
            empty->setEnabled(false);
        }
    }
    touchText = h.FindChild<eng::BitmapText>(body, "Txt_TouchDmgValue");
    heroText = h.FindChild<eng::BitmapText>(body, "Txt_HeroDmgValue");
    sumText = h.FindChild<eng::BitmapText>(body, "Txt_SumValue");
    todayText = h.FindChild<eng::BitmapText>(body, "Txt_DmgValue");
    // The touch, hero and sum figures belong to this raid and come from the scene, while the
    // accumulated one is the account's rankingDamage.
    if (scene != nullptr) {
        UIHelper::SetText(touchText, scene->touchDamage.getString());
        UIHelper::SetText(heroText, scene->dpsDamage.getString());
        UIHelper::SetText(sumText, scene->totalDamage.getString());
    }
    if (const Resource::Account* account = Account()) {
        UIHelper::SetText(todayText, account->rankingDamage.getString());
    }
    h.SetChildText(body, "Txt_RaidResult", UiText("RaidResult"));
    h.SetChildText(body, "Txt_Damage", UiText("ThisStageDmg"));
    h.SetChildText(body, "Txt_AccumulateDamage", UiText("TodayAccuDmg"));
    h.SetChildText(body, "Txt_TouchDmg", UiText("Touch"));
    h.SetChildText(body, "Txt_HeroDmg", UiText("Hero"));
    h.SetChildText(body, "Txt_Sum", UiText("Total"));
    lobbyButton = h.FindChild<eng::Button>(body, "Btn_GotoLobby");
    if (lobbyButton != nullptr) {
        h.SetChildText(lobbyButton, "Txt_GotoLobby", UiText("GotoLobby"));
        // Drawn dim until the opening animation ends and ActionEndCallBack(AniLoop) brightens it.
        lobbyButton->setBright(false);
        lobbyButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event);
        });
    }
    // Comes last because the steps it starts use the button set up above.
    ActionEndCallBack(AniResult);
}

void WorldbossResult::ActionEndCallBack(ResultAniType step) {
    if (widget == nullptr) {
        return;
    }
    // AniResult plays the opening animation, whose end callback calls this method again with
    // AniLoop. That second step brightens the button and starts the follow-up animation.
    if (step == AniResult) {
        eng::LayoutAnimator::play(widget, "RaidResult", [this] { ActionEndCallBack(AniLoop); });
        WorldBossScene* scene = raidLayer != nullptr ? raidLayer->getScene() : nullptr;
        // The flag is read once, here, so it must be settled before this popup opens. The scene
        // clears it just before it asks for PopupResult.
        if (scene != nullptr && !scene->rankUnchanged) {
            // A local copy lets the delayed call reach the layer without holding this popup.
            WorldBossUILayer* owner = raidLayer;
            widget->runAction(eng::Sequence::create(
                {eng::Delay::create(static_cast<float>(WorldBossUILayer::kRankUpDelay)),
                 eng::CallFunction::create(
                     [owner] { owner->CreatePopUp(WorldBossUILayer::PopupRankUp); })}));
        }
        Document::getInstance()->PlayEffect(kOpenSound);
    } else {
        if (lobbyButton != nullptr) {
            lobbyButton->setBright(true);
        }
        eng::LayoutAnimator::play(widget, "RaidResult_Loop");
    }
}

void WorldbossResult::ButtonCallback(eng::Widget* sender, eng::TouchEventType event) {
    if (!UIHelper::IsTap(sender, event) || raidLayer == nullptr) {
        return;
    }
    // The scene is fetched before Close, so nothing of this popup is read once closing has begun.
    WorldBossScene* scene = raidLayer->getScene();
    Close(CloseActionType::Fade);
    if (scene != nullptr) {
        scene->ReplaceSceneBattle(0);
    }
}

// ---- rank-up ----

void WorldbossRankUp::Init(WorldBossUILayer* owner) {
    WorldbossPopupRoot::Init(owner, WorldBossUILayer::PopupRankUp,
                             Helper().getUIFileName(kRankUpLayout, true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = panel != nullptr ? panel : widget;
    h.FindChild<eng::Widget>(widget, "Panel");
    prevRank = h.FindChild<eng::BitmapText>(body, "Txt_PrevRank");
    prevRankPercent = h.FindChild<eng::BitmapText>(body, "Txt_PrevRankPercent");
    nowRank = h.FindChild<eng::BitmapText>(body, "Txt_NowRank");
    nowRankPercent = h.FindChild<eng::BitmapText>(body, "Txt_NowRankPercent");
    // The two sides come from separate account fields: rank and rankgrade fill the previous side,
    // ranking and ranking_grade the current one. ranking is also the field the scene compares with
    // its starting value to decide whether this popup opens.
    if (const Resource::Account* account = Account()) {
        UIHelper::SetText(prevRank, std::to_string(account->rank));
        UIHelper::SetText(prevRankPercent, RankPercent(account->rankgrade));
        UIHelper::SetText(nowRank, std::to_string(account->ranking));
        UIHelper::SetText(nowRankPercent, RankPercent(account->ranking_grade));
    }
    h.SetChildText(body, "Txt_RankUp", UiText("RankUp"));
    confirmButton = h.FindChild<eng::Button>(body, "Btn_Confirm");
    if (confirmButton != nullptr) {
        h.SetChildText(confirmButton, "Txt_Confirm", UiText("Confirm"));
        confirmButton->addTouchEventListener(
            [this](eng::Widget* sender, eng::TouchEventType event) {
                ButtonCallback(sender, event);
            });
    }
    Document::getInstance()->PlayEffect(kOpenSound);
}

void WorldbossRankUp::ButtonCallback(eng::Widget* sender, eng::TouchEventType event) {
    if (UIHelper::IsTap(sender, event)) {
        Close(CloseActionType::Fade);
    }
}

// ---- the lobby's boss figure ----

WorldbossIcon* WorldbossIcon::create(int kind) {
    // new gives one reference, which is released if init fails and handed to the autorelease pool
    // if it succeeds. A caller who keeps the icon must add it to a parent or retain it.
    auto* icon = new WorldbossIcon();
    if (!icon->init(kind)) {
        icon->release();
        return nullptr;
    }
    icon->autorelease();
    return icon;
}

bool WorldbossIcon::init(int kind) {
    bossKind = kind;
    // Sprite frames and armature data are registered before initWithName, which looks the armature
    // up by name.
    eng::SpriteFrameCache::Instance().addSpriteFramesWithFile(WorldBossScene::kBossSheet);
    std::string file = kind == kMechanicBoss ? kMechanicFile : kDragonFile;
    eng::ArmatureDataManager::Instance().addArmatureFileInfo(file);
    // If the named armature can't be built, a bare one still makes the icon valid; init fails when
    // both attempts do.
    if (!initWithName(Document::getFileNameFromPath(file)) && !eng::Armature::init()) {
        return false;
    }
    playMovement("Idle");
    if (const Share::WorldBossBoss* boss = GameData::getInstance()->getWorldbossBossData(kind)) {
        // Bones are changed after the armature is built, since they do not exist before. Without
        // boss data for this kind the figure keeps the bones it was built with.
        Document::ChangeBone(this, boss->Bone);
    }
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    setMovementEventCallback(
        [this](eng::Armature*, eng::MovementEventType type, const std::string&) {
            // When Idle completes, Idle1 takes over, and it is started again on each further
            // completion, so the figure does not freeze on a last frame.
            if (type == eng::MovementEventType::kComplete) {
                playMovement("Idle1");
            }
        });
    return true;
}
