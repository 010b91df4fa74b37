#pragma once
// The bottom menu of the battle screen and the base of its pages.
//
// MainMenu: a panel that slides in from the left (x -78 shut, 130 open) with
// nine page tabs, the slide button, alarm dots on the tabs and on the slide
// panel, and five hint balloons. While it is slid open a touch catcher
// keeps taps beside it from reaching the battle, and the HUD parts under it
// are off (the monster bar stays). Opening a tab builds that tab's page
// inside the menu (animated only when the menu showed no page before) and
// starts the server reads the page needs; a tab opened by a tap shows the
// switch spinner at once and builds the page 0.1 s later.
//
// MenuRoot: a page of the menu. Its widget sits under the menu's widget at
// (274, 10). Pages override the three-argument Init; call the base Init
// forms with a std::string layout (a bare string literal would pick the
// bool form).
//
// Main thread only.
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "ui/common_widgets.h"

class BattleUILayer::MenuRoot : public UIPopupRoot {
public:
    static constexpr float kPageX = 274.0f;
    static constexpr float kPageY = 10.0f;
    static constexpr int kZPage = 2;

    using UIPopupRoot::Init;
    // The page under its menu at (274, 10), z 2; animated: opens with a
    // bounce.
    virtual void Init(bool animated);
    // Slides the menu shut.
    virtual void CloseMenu();
    // The page's own set-up on the layer, inside the menu.
    virtual void Init(UILayer* layer, UIRoot* menu, bool animated) = 0;
};

class BattleUILayer::MainMenu : public UIRoot {
public:
    // Page types; each page's tab is a check box of the slide panel.
    enum Type : int {
        WorldMap = 0,
        Mine = 1,
        Hero = 2,
        Equip = 3,
        Quest = 4,
        Rank = 5,
        Shop = 6,
        Setting = 7,
        Message = 8,
        None = 10,
    };
    // The slide button's check-box type.
    static constexpr int kSlideButton = 11;
    static constexpr float kOpenX = 130.0f;
    static constexpr float kClosedX = -78.0f;
    static constexpr float kSlideSeconds = 0.1f;
    static constexpr float kSwitchSeconds = 0.1f;
    static constexpr int kZSwitchOverlay = 10;
    static constexpr int kSoundOpen = 35;
    static constexpr int kSoundClose = 34;
    // The hint balloons show only between these stage levels, one every
    // 170 to 190 seconds.
    static constexpr int kBalloonFirstStage = 7;
    static constexpr int kBalloonLastStage = 100;
    static constexpr int kBalloonMinSeconds = 170;
    static constexpr int kBalloonMaxSeconds = 190;
    static constexpr int kTabCount = 9;
    static constexpr int kTabAlarmCount = 6;
    static constexpr int kBalloonCount = 5;

    enum Balloon : int {
        ChulJung = 0,
        MineBalloon = 1,
        QuestBalloon = 2,
        Chest = 3,
        EquipBalloon = 4
    };

    using UIRoot::Init;
    // Layout "Main_Menu" on the layer at z 3, shut, no tab selected.
    void Init(UILayer* layer) override;
    // The balloon timer starts.
    void OnEnter() override;
    // The open page, then the alarm dots (only those whose value changed).
    void Update() override;
    // The base form; enabling also switches the touch catcher off.
    void setEnabled(bool on) override;
    // The open page and the switch spinner go with the menu.
    void Clear() override;

    void CheckBoxCallback(eng::Widget* sender, eng::CheckBoxEventType event, int type);
    void GroupCallback(int type);
    // Slides open or shut (0.1 s, sounds 35 and 34), the HUD parts off or on.
    void MenuSlide(bool open);
    // The same at once: no movement, no sound, the HUD parts untouched.
    void OpenImmediately(bool open);
    // The page of that type; nothing when it is the open one.
    void PopupOpen(int type, bool animated);
    // Builds the page of that type in place of the open one.
    void PopupInit(int type);
    void RunBalloonAction(int n);

    bool isSlidOpen() const { return slidOpen; }
    int getOpenType() const { return openType; }
    MenuRoot* getOpenPage() const { return openPage; }
    // Closes the open page with that kind and forgets it (the back key).
    void CloseOpenPage(UIPopupRoot::CloseActionType kind);
    // The tab check box of a type; null for another type.
    eng::CheckBox* getTab(int type) const;

    // ---- fields, in this order ----
    eng::Widget* slidePanel = nullptr;     // "Panel_Slide"
    eng::Widget* touchable = nullptr;      // "Touchable"
    eng::Widget* slideAlarm = nullptr;     // "Img_Alarm" of the slide panel
    eng::CheckBox* slideButton = nullptr;  // "CheckBox_Slide_Menu"
    CheckBoxGroup tabGroup;
    Loading* switchOverlay = nullptr;
    eng::Widget* balloons[kBalloonCount] = {};    // "Doumi_ChulJung" ... "Doumi_Equip"
    eng::Widget* tabAlarms[kTabAlarmCount] = {};  // "Img_Alarm" of tabs 2, 3, 4, 6, 8, 0
    bool alarmCache[kTabAlarmCount + 1] = {true, true, true, true, true, true, true};
    bool slidOpen = false;
    int openType = None;
    MenuRoot* openPage = nullptr;

private:
    // The delayed balloon n, 170 to 190 seconds from now.
    void ScheduleBalloon(int n);
    BattleUILayer* battleLayer() const;
    std::vector<eng::CheckBox*> tabs_;
    // Every page made, retained until it is cleared or the menu goes: a page
    // still closing when the battle is left is freed with the menu.
    std::vector<MenuRoot*> pages_;
};
