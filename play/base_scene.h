#pragma once
// BaseScene: what the three play scenes (main battle, world stage, raid)
// share. The tap counters of the current second, the monster on the field,
// the placed hero units, the coins lying about, the background layout with
// its animations, the input listeners, the countdown of running skills and
// the switch to another scene.
//
// A scene switch never happens inside the caller's frame code: ChangeScene
// and ChangeReconnectScene end every running skill at once and run the
// switch as an instant action on the scene, at its next action step.
//
// Child tags: kTagBackground the background layout, kTagFairy the fairy,
// kTagAutoTapEffect the auto-tap skill effect. Coins sit at z order
// kCoinZOrder plus their index in the drop.
//
// Main thread only.
#include <map>
#include <memory>
#include <vector>

#include "core/number.h"
#include "engine/input.h"
#include "engine/scene.h"

namespace Share {
struct ActiveSkill;
struct BackgroundData;
}  // namespace Share
namespace Resource {
struct Character;
}  // namespace Resource
namespace eng {
class Widget;
}  // namespace eng

class BaseMonster;
class BattleCharacter;
class BattleCoin;
struct HttpPayload;
struct HttpResultData;

class BaseScene : public eng::Scene {
public:
    // The background layout's animations, by value.
    enum BackgroundAnimationType : int {
        kBackgroundIdle = 0,        // "Idle"
        kBackgroundSkillStart = 1,  // "SkillStart"
        kBackgroundCritical = 2,    // "Critical"
    };

    static constexpr int kTagBackground = 1001;
    static constexpr int kTagFairy = 1002;
    static constexpr int kTagAutoTapEffect = 1003;
    static constexpr int kBackgroundZOrder = 0;
    static constexpr int kCoinZOrder = 9;
    static constexpr int kEffectZOrder = 50;
    static constexpr int kUILayerZOrder = 51;
    // Z order of a hero unit by its party slot: slots 1 and 3 in front, then
    // 4, then 2 and 5.
    static int UnitZOrder(int slot);

    ~BaseScene() override;

    // ---- fields ----
    int criticalTapCount = 0;                    // critical taps landed in the current second
    int tapCount = 0;                            // non-critical taps landed in the current second
    BaseMonster* monster = nullptr;              // on the field, or null between monsters
    std::map<int, BattleCharacter*> characters;  // placed units by party slot (children)
    std::vector<BattleCoin*> coins;  // lying on the field, in the order added (children)

    // ---- virtual slots, in this order ----
    virtual void AddClickCombo() = 0;
    virtual void CreateCharacter() = 0;
    virtual void UpdateComboTime(float dt) = 0;
    virtual void UpdateAutoClickSkill(float dt) = 0;
    // Counts the running skills down by dt; at most one ends per frame.
    virtual void UpdateSkillTime(float dt);
    virtual void SpawnMonster() = 0;
    // A placed hero uses its active skill.
    virtual void Skill(Resource::Character* hero) = 0;
    // Applies one skill effect with its power and the damage it is based on.
    virtual void Skill(const Share::ActiveSkill* skill, float power, Number damage) = 0;
    // Undoes what a skill of that type set up, when it ends.
    virtual void SkillEndWithType(int type) = 0;
    // The delayed half of a hero skill: nothing when the hero has left the
    // battle party meanwhile.
    virtual void SkillApply(const Share::ActiveSkill* skill, float power,
                            Resource::Character* hero);
    // Chooses the background for the scene.
    virtual void initBackground() = 0;
    virtual void RemoveMonster(BaseMonster* target) = 0;
    // Forgets a collected coin.
    virtual void RemoveCoin(BattleCoin* coin) = 0;
    virtual void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) = 0;
    // The coin swipe: every moved touch is checked against the coins.
    virtual void onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void onKeyReleased(eng::KeyCode key, eng::Event* event);
    virtual void NetworkEndCallback(HttpResultData result) = 0;
    virtual void DoNetwork(int action, std::unique_ptr<HttpPayload> payload) = 0;

    // ---- input ----
    // The multi-touch listener (slots 14 to 16) and the key listener (slot
    // 17), at the scene's own priority: they end with the scene.
    void AddInputListener();

    // ---- background ----
    // Replaces the background by the record's layout (tag kTagBackground,
    // z order 0), adds its effects and plays "Idle".
    void initBackground(const Share::BackgroundData* data);
    // One animation object on each named child of the layout; a missing
    // child is reported and skipped.
    void initBackgroundEffect(const Share::BackgroundData* data);
    // Plays the animation of that value; any other value does nothing.
    void PlayBackgroundAction(int type);
    void StopBackgroundAction();
    void ShowCriticalEffect();
    // The background layout, or null.
    eng::Widget* getBackground() const;

    // ---- coins ----
    // Adds the coin as a child at z order index + kCoinZOrder and lists it.
    void AddCoin(BattleCoin* coin, int index);
    // The swipe test of every listed coin at a scene point.
    void CheckCoinTouch(const eng::Vec2& point);

    // ---- skills and switches ----
    // Ends the skill look of every placed unit that shows that hero.
    void SkillEnd(Resource::Character* hero);
    // No background animation and no running skill outlive the scene.
    void ExitScene();
    // ExitScene, then the switch at the scene's next action step.
    void ChangeScene(int sceneType);
    // ExitScene, then the reconnect scene with the code at the next action
    // step. Every play scene's server-failure path ends here.
    virtual void ChangeReconnectScene(int code);

protected:
    BaseScene() = default;
};
