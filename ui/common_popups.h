#pragma once
// The small UI parts every screen shares: the common message dialog with one
// or two buttons (UIPopupCommon), the alarm banner that slides in, shows a
// short message and slides out by itself (AlarmMessage), the input-blocking
// and server-wait overlay (Loading), and the full-screen announcements of
// something obtained (EventGet for heroes, weapons, stones and goods,
// EventGetStatue for artifacts).
//
// Texts come from the UI and dialog text tables; sounds are indexes of the
// game's sound table. Main thread only.
#include <string>

#include "core/resource_records.h"
#include "ui/ui_root.h"

// The common dialog. Made by UIHelper::CreatePopup without a layer: the
// creator adds it to its layer. Its buttons close it (Fade) and then run
// their handler; with owner kind 3 (the battle screen's layer) they also
// clear that layer's common-dialog flag (20).
class UIPopupCommon : public UIPopupRoot {
public:
    enum Type : int { OkOnly = 0, OkCancel = 1 };
    static constexpr int kOwnerBattle = 3;
    static constexpr int kCommonPopupFlag = 20;

    using UIPopupRoot::Init;
    // Loads "Common_Popup", fills the title and the text, opens with a
    // bounce (sound 15).
    virtual void Init(std::string text);
    void InitWithOK(std::string text, TouchHandler ok, int owner);
    void InitWithOKCancel(std::string text, TouchHandler ok, TouchHandler cancel, int owner);
    // A bright sender's touch end: close (Fade), the owner's flag, the
    // handler with the sender and the touch-ended event, sound 2.
    void CloseCallback(eng::Widget* sender, eng::TouchEventType event, const TouchHandler& handler);

    // ---- fields, after the base ----
    bool twoButton = false;
    int ownerKind = 0;
    eng::BitmapText* content = nullptr;      // "Txt_Popup_Content"
    eng::Button* okButton = nullptr;         // "Btn_Ok" of the shown panel
    eng::Button* cancelButton = nullptr;     // "Btn_Cancel" (two buttons)
    eng::Widget* panelOkOnly = nullptr;      // "Panel_Ok_Only"
    eng::Widget* panelOkOrCancel = nullptr;  // "Panel_Ok_Or_Cancel"
};

// The kinds of alarm banner; the kind is also the index of the dialog texts
// "AlarmMessageTitle" and "AlarmMessageExp".
namespace AlarmKind {
enum Type : int {
    GoldStorageFull = 0,     // the amount
    GoldCapacityRaised = 1,  // the new capacity
    FairySkill = 2,          // the skill's description
    FairyShopOpen = 3,       // no text
    FairyGold = 4,           // the amount
    DailyQuest = 5,          // with a shortcut to the daily quests
    Achievement = 6,         // with a shortcut to the achievements
    WorldStage = 7,          // with a shortcut to the world map
    PowerStone = 8,
};
}  // namespace AlarmKind

// The sliding banner: in from above in 0.1 s, 4 s after it was made it
// slides out (0.1 s) and tears itself down. Kinds 5 to 7 carry a shortcut
// button. Several banners can overlap.
class AlarmMessage : public UIPopupRoot {
public:
    static constexpr float kShowSeconds = 4.0f;

    using UIPopupRoot::Close;
    using UIPopupRoot::Init;
    virtual void Init(UILayer* layer, int kind, std::string text);
    // The self-closing sequence on the banner's widget: 4 s, slide out,
    // sound 34.
    void Close();
    // The shortcut (button 0) of kinds 5, 6 and 7; the banner keeps closing
    // by itself.
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int button);
    // The world area the shortcut of kind 7 opens.
    static int ShortcutArea(int stageLv, int worldStageLv);

    // ---- fields, after the base ----
    eng::BitmapText* title = nullptr;    // "Txt_Info"
    eng::BitmapText* content = nullptr;  // "Txt_Content" inside "Panel0"
    bool hasLink = false;
    int kind = 0;
};

// The overlay that covers the screen and swallows every touch while it is
// enabled. Kind 0 has no spinner (the battle screen's input blocker, switched
// with setEnabled); kind 1 shows its spinner at once, kind 2 after 0.5 s
// (server waits). It starts disabled.
class Loading : public UIRoot {
public:
    enum Kind : int { NoSpinner = 0, Spinner = 1, DelayedSpinner = 2 };
    static constexpr float kSpinnerDelay = 0.5f;

    using UIRoot::Init;
    virtual void Init(UILayer* layer, int kind);
    // The base form; enabling a kind 1 starts the spinner, a kind 2 starts
    // it after 0.5 s.
    void setEnabled(bool enabled) override;
    // Stops every action of the widget (a pending spinner start too), then
    // the base teardown.
    void Clear() override;
    // Shows the spinner and plays its "Animation0", or hides and stops it.
    void PlayAction(bool on);

    int kind = 0;
    eng::Widget* spinner = nullptr;  // the child "Loading"
};

// What was obtained: a hero, a monster hero or a weapon (layout
// "Event_GetHero"), or stones, gems, stamina, tickets and coins ("Event_Stone").
// It plays "Start", then loops "Loop", until its confirm button.
class EventGet : public UIRoot {
public:
    enum class State : int { Start = 0, Loop = 1 };
    enum Kind : int { Hero = 0, MonsterHero = 1, Weapon = 2 };
    // The kinds of Init(layer, kind, id, count).
    enum RewardKind : int {
        RewardHero = 0,
        RewardWeapon = 1,
        RewardHeroStone = 2,
        RewardWeaponStone = 3,
        RewardGem = 4,
        RewardStamina = 5,
        RewardTicket = 6,
        RewardCoin = 7,
    };
    static constexpr int kPopupFlag = 4;

    using UIRoot::Init;
    virtual void Init(UILayer* layer, Resource::Character* hero);
    virtual void Init(UILayer* layer, Resource::Weapon* weapon);
    virtual void Init(UILayer* layer, int kind, int id, int count);
    void InitCommon(UILayer* layer, const std::string& layout);
    void InitCharacterWeapon(const std::string& title, const std::string& name, int kind,
                             int grade);
    void InitDefault(const std::string& name, int count, const std::string& image);
    void ChangeState(State state);
    // A bright sender's touch end: Clear(), sound 2.
    void CloseCallback(eng::Widget* sender, eng::TouchEventType event);
    // Stops "Loop"; in the battle scene clears its popup flag (4); then the
    // base teardown.
    void Clear() override;

    State state = State::Start;
    eng::Button* confirmButton = nullptr;  // "Btn_Confirm"
    eng::BitmapText* title = nullptr;      // "Txt_Get"
    eng::BitmapText* name = nullptr;       // "Txt_GetName" / "Txt_Gacha_Item"
    eng::Widget* imageHolder = nullptr;    // "Pos_Img"
    eng::Widget* starPanel = nullptr;      // "Star_Panel"
};

// An artifact obtained (layout "Event_Artifact").
class EventGetStatue : public UIRoot {
public:
    enum class State : int { Start = 0, Loop = 1 };
    static constexpr int kPopupFlag = 5;

    using UIRoot::Init;
    virtual void Init(UILayer* layer, Resource::Statue* statue);
    // Start is played as a one-shot action of the widget; its end loops
    // "Loop".
    void ChangeState(State state);
    void CloseCallback(eng::Widget* sender, eng::TouchEventType event);
    void Clear() override;

    State state = State::Start;
    eng::Button* confirmButton = nullptr;  // "Btn_Confirm"
    eng::BitmapText* name = nullptr;       // "Txt_ArtifactName"
    eng::BitmapText* value = nullptr;      // "Txt_DmgIncrease_Value"
    eng::Widget* imageHolder = nullptr;    // "Pos_Artifact_Image"
    eng::BitmapText* ability = nullptr;    // "Txt_Exp"
};
