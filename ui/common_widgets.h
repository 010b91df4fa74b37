#pragma once
// The widgets the battle screen and the two other play screens share:
//
// - CommonSkill: the hero skill bar (layout "Main_Skill") with its five
//   slots; each play screen's own icons derive from CommonSkill::SkillIcon.
// - CommonPopupSkill: the hero skill popup ("Popup_Skill") with one
//   SkillList row ("Popup_Skill_List") per battle place.
// - CommonMonster: the monster bar ("Main_Monster"): name, weak point, hit
//   points, the boss timer or the stage goal.
// - CommonHeroSelect: the five-place line-up picker that fills a panel of its
//   host popup, with one HeroButton per listed hero ("Popup_World_Hero_List"
//   rows of three).
// - CheckBoxGroup: check boxes that act as one radio group.
// - CharacterIcon: a hero's armature playing its idle, attack or win
//   movement.
//
// Lifetime: the parts follow UIRoot (ui_root.h). Effects and delayed calls
// run on the part's own widgets, so they stop with the part's teardown.
//
// Main thread only.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/number.h"
#include "core/resource_records.h"
#include "core/share_records.h"
#include "engine/armature.h"
#include "engine/scroll_view.h"
#include "engine/widgets.h"
#include "ui/ui_root.h"

class AnimationObject;

// The hero skill bar.
class CommonSkill : public UIRoot {
public:
    static constexpr int kSlotCount = 5;

    // One slot of the bar: the skill image of its hero, a lock, the time
    // label and the effect that tells the skill's state.
    class SkillIcon {
    public:
        enum State : int { Redraw = 0, Running = 1, Ready = 2, Cooling = 3, NoHero = 4 };
        enum EffectStage : int { Activation = 0, RunningEffect = 1, Ending = 2 };
        // The effects (design animation indexes) of the states.
        static constexpr int kEffectReadyIn = 102;
        static constexpr int kEffectReady = 103;
        static constexpr int kEffectRunningIn = 104;
        static constexpr int kEffectRunning = 105;

        SkillIcon() = default;
        virtual ~SkillIcon();
        SkillIcon(const SkillIcon&) = delete;
        SkillIcon& operator=(const SkillIcon&) = delete;

        // Finds "Pnl_Active" (with "Img_Pos" and "Time") and, on the slot,
        // "Img_Lock" and "Effect_Pos".
        virtual void Init(eng::Widget* slot, int index);
        // The lock shows for slots at or past the unlocked count. The icon is
        // redrawn in state 0 or for another hero: running (effect 104, then
        // 105), cooling (tinted, no effect), ready (effect 102, then 103) or
        // no hero (slot emptied).
        virtual void Update(int unlocked, Resource::Character* hero, bool coolingDown);
        // Stops and removes the current effect, then adds the effect of that
        // index to "Effect_Pos" (0: none).
        void AddEffect(int index);
        // Removes the current effect.
        void RemoveEffect();
        bool IsSkillUse() const { return state == Ready; }

        // ---- fields ----
        eng::Widget* slot = nullptr;
        eng::Widget* imagePos = nullptr;     // "Img_Pos"
        eng::Widget* lock = nullptr;         // "Img_Lock"
        eng::BitmapText* time = nullptr;     // "Time"
        eng::Widget* effectPos = nullptr;    // "Effect_Pos"
        eng::Widget* activePanel = nullptr;  // "Pnl_Active"
        int index = 0;                       // 0 to 4
        int state = Redraw;
        int effectStage = RunningEffect;
        int lastUnlocked = -1;
        Resource::Character* lastHero = nullptr;
        AnimationObject* effect = nullptr;  // retained while it is the current one
    };

    using UIRoot::Init;
    // Layout "Main_Skill": the skill-info button with its label and the five
    // slot panels.
    void Init(UILayer* layer) override;

    eng::Button* infoButton = nullptr;          // "Btn_Skill_Info"
    eng::Widget* skillPanels[kSlotCount] = {};  // "Panel_Skill_1" to "_5"
};

// The hero skill popup: one row per battle place.
class CommonPopupSkill : public UIPopupRoot {
public:
    static constexpr int kRowCount = 5;
    using Party = std::map<int, Resource::Character*>;

    // One place of the party: its hero's skill, an empty place or a locked
    // one.
    class SkillList : public UIListRoot {
    public:
        enum Panel : int { ShowSkill = 0, ShowEmpty = 1, ShowLocked = 2, ShowNone = 3 };

        using UIListRoot::Init;
        // The row of place 1 to 5; a null row loads its own layout.
        virtual void Init(UILayer* layer, UIRoot* parent, eng::Widget* row, int place);
        // The locked panel past the unlocked places, else the skill or the
        // empty panel; the skill texts follow the hero and its grade.
        virtual void Update(Resource::Character* hero, int unlocked);
        // The row layout "Popup_Skill_List".
        static eng::Widget* getWidget();

        eng::Widget* skillPanel = nullptr;          // "Skill"
        eng::Widget* emptyPanel = nullptr;          // "Empty"
        eng::Widget* lockedPanel = nullptr;         // "Locked"
        eng::Widget* heroImage = nullptr;           // "Pos_Img"
        eng::Widget* skillImage = nullptr;          // "Pos_Img" inside "Frame_Skill"
        eng::BitmapText* skillName = nullptr;       // "Txt_Skill_Name"
        eng::BitmapText* skillContent = nullptr;    // "Txt_Skill_Content"
        eng::BitmapText* coolTimeNumber = nullptr;  // "Txt_CoolTime_Number"
        int place = 0;
        int shownPanel = ShowNone;
        Resource::Character* lastHero = nullptr;
        int lastGrade = -1;
    };

    using UIPopupRoot::Init;
    // Layout "Popup_Skill": the exit button, five rows in "ListView", the
    // title; opens with a bounce (sound 15).
    virtual void Init(UILayer* layer, Party* party);
    using UIPopupRoot::Update;
    virtual void Update(int unlockedSlots);
    // Clears the rows, then the popup teardown.
    void Clear() override;
    // Button 0 (exit): a bright sender's touch end closes the popup (Fade).
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int button);

    SkillList* rows[kRowCount] = {};
    Party* party = nullptr;
};

// The monster bar.
class CommonMonster : public UIRoot {
public:
    enum StageType : int { BossTime = 0, StageGoal = 1, NoPanel = 2 };

    using UIRoot::Init;
    // Layout "Main_Monster"; stage type 1.
    void Init(UILayer* layer) override;
    using UIRoot::Update;
    // Name and weak point when the monster (or the name) changed; the hit
    // points and the gauge always. A null design does nothing.
    virtual void Update(const Share::Monster* monster, Number hp, int percent, std::string name);
    // 0: the boss time panel; 1: the stage goal panel; 2: neither.
    void ChangeStageType(int type);
    // The goal label "<done>/<goal>".
    void ChangeStageProgress(int done, int goal);
    // The goal label "Boss".
    void ChangeStageBoss();

    eng::BitmapText* goalLabel = nullptr;   // "Txt_Stage_Clear_Goal"
    eng::BitmapText* timeLabel = nullptr;   // "Txt_Boss_Time_Limit_Number"
    eng::BitmapText* nameLabel = nullptr;   // "Txt_Monster_Name_Level"
    eng::BitmapText* weakLabel = nullptr;   // "Txt_Monster_Weak"
    eng::BitmapText* hpLabel = nullptr;     // "Txt_Monster_Hp"
    eng::LoadingBar* hpGauge = nullptr;     // "ProgressBar_Monster_Hp_Gauge"
    eng::Widget* timePanel = nullptr;       // "Panel_Time"
    eng::Widget* goalPanel = nullptr;       // "Panel_Stage_Clear_Goal"
    eng::BitmapText* comboLabel = nullptr;  // "Txt_Combo_Value"
    eng::Widget* effectPos = nullptr;       // "Effect_Pos"
    eng::Widget* hpPanel = nullptr;         // "Panel_Monster_Hp_Gauge"
    const Share::Monster* lastMonster = nullptr;
    std::string lastName;
    int stageType = StageGoal;
};

// The five-place line-up picker. It fills a panel of its host (the host's
// widget, not a layout of its own): five place holders with touch areas, the
// list of heroes to pick from, the party's total damage and the start and
// cancel buttons. A list hero held for more than a second opens its detail.
//
// It owns its hero buttons, so it cannot be copied.
class CommonHeroSelect : public UIRoot {
public:
    static constexpr int kPlaceCount = 5;
    static constexpr int kHeroesPerRow = 3;
    enum ButtonType : int { Start = 0, ListHero = 1, Place = 2, Cancel = 3 };
    enum HoldState : int { Pressing = 0, DetailOpened = 1, AtRest = 2 };
    using Party = std::map<int, Resource::Character*>;

    // One hero of the list: its icon, grade stars and a shade when placed.
    class HeroButton : public UIRoot {
    public:
        using UIRoot::Init;
        // The frame is the button's widget.
        virtual void Init(UILayer* layer, UIRoot* parent, eng::Widget* frame,
                          Resource::Character* hero);
        // Selected or not; the shade shows when selected (sound 2).
        void Select(bool on);

        eng::Widget* imageHolder = nullptr;  // "Pos_Img"
        eng::Widget* starPanel = nullptr;    // "Star_Panel"
        eng::Widget* shade = nullptr;        // "Selected_Dark"
        bool selected = false;
        Resource::Character* hero = nullptr;
    };

    CommonHeroSelect() = default;

    using UIRoot::Init;
    // Lists the placed heroes (in place order) and then the owned heroes not
    // placed; places the placed ones; binds the buttons. `placed` may be null.
    virtual void Init(eng::Widget* panel, std::vector<Resource::Character*>& owned, Party* placed,
                      TouchHandler start, TouchHandler cancel);
    // Builds the list rows, three heroes a row, with the slider.
    void InitCharacters();
    // The initial placement.
    void InitPlaceCharacters(Party* placed);
    // Touch began on a list hero starts a hold; cancelled ends it. A bright
    // sender's touch end: 0 start handler, 1 pick the list hero (unless the
    // hold opened its detail), 2 take the place's hero out (sound 33),
    // 3 cancel handler.
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type, int index);
    // A list hero held for more than a second of client time opens the
    // battle layer's hero detail.
    void Update() override;
    // Picks the list hero into the first free place, or takes it out when it
    // is placed already; with five placed nothing happens.
    void HeroSelect(int listIndex);
    // Places the hero (initial placement).
    void HeroSelect(int place, Resource::Character* hero);
    void HeroNotSelect(int place);
    void HeroNotSelect(Resource::Character* hero);
    // The total damage label of the placed heroes.
    void CalDPS();
    // The base form; enabling also brings the slider up to date.
    void setEnabled(bool enabled) override;
    // Clears the hero buttons, then the base teardown.
    void Clear() override;

    // The place of the hero, or 0.
    int PlaceOf(const Resource::Character* hero) const;

    eng::Widget* placeHolders[kPlaceCount] = {};  // "Img_Pos_1" to "_5"
    eng::BitmapText* totalDamage = nullptr;       // "Txt_Hero_Damage_Value"
    std::vector<HeroButton*> heroButtons;         // one per listed hero
    eng::ListView* heroList = nullptr;            // "ListView_Hero_List"
    eng::BitmapText* noHero = nullptr;            // "Txt_NoHero"
    eng::Button* cancelButton = nullptr;          // "Btn_Cancel", when there is one
    Party placed;                                 // place 1 to 5
    std::vector<Resource::Character*> listed;
    int pressTime = 0;
    int holdState = AtRest;
    Resource::Character* heldHero = nullptr;
    TouchHandler startHandler;
    TouchHandler cancelHandler;
};

// Check boxes of which exactly one is ticked.
class CheckBoxGroup {
public:
    using SelectCallback = std::function<void(int key)>;

    // Stores the box under the key and binds its change event.
    void AddCheckBox(int key, eng::CheckBox* box);
    // Selects the smallest key (when there are boxes) without calling the
    // callback.
    void Init(SelectCallback callback);
    // Ticks exactly the box of the key.
    void Check(int key);
    // A bright box: the selected one stays ticked and calls nothing; another
    // key is checked and reported.
    void Callback(eng::Widget* sender, eng::CheckBoxEventType event, int key);

    std::map<int, eng::CheckBox*> boxes;
    int selected = -1;
    SelectCallback callback;
};

// A hero's armature, skinned with its weapon when it has one, sitting at
// (25, 0). "Attack" returns to "Idle".
class CharacterIcon : public eng::Armature {
public:
    // Autoreleased; never null (a hero without art gives an empty armature).
    static CharacterIcon* create(const Share::Character* hero, const Share::Weapon* weapon);

    bool init(const Share::Character* hero, const Share::Weapon* weapon);
    void Attack();
    void Win();

    const Share::Character* heroData = nullptr;
    const Share::Weapon* weaponData = nullptr;

private:
    void MovementCallback(eng::Armature* armature, eng::MovementEventType type,
                          const std::string& movement);
};
