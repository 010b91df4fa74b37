#pragma once
// The runner's play steps: what a step sees of its session, and the steps
// built so far. A step is polled once before every frame while it runs and
// acts as the player between frames (taps, swipes); it reports through the
// session's lines and ends with done or failed.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/runner.h"

class BattleUILayer;

namespace eng {
class Node;
class Widget;
}  // namespace eng

namespace runner {

// Frames a menu slide (0.1 s) is given, and a page switch or a popup's
// opening and closing (0.3 s).
inline constexpr uint64_t kSlideFrames = 6;
inline constexpr uint64_t kPageFrames = 15;
// Frames between two taps on the monster (10 a second at 30 frames), and the
// finger of those taps.
inline constexpr uint64_t kTapFrames = 3;
inline constexpr int kTapFinger = 1;

// What a running step may use of its session.
class StepSession {
public:
    virtual ~StepSession() = default;
    // One stamped line of the session log.
    virtual void Line(const std::string& text) = 0;
    virtual const Options& options() const = 0;
    // The game seconds of battle this session plays.
    virtual double PlaySeconds() const = 0;
};

class Step {
public:
    enum class Progress { kRunning, kDone, kFailed };

    virtual ~Step() = default;
    // Before each frame while the step runs; kFailed after a line that
    // says why.
    virtual Progress Poll(StepSession& session) = 0;
    // True while the step only waits for something outside the frames (a
    // server answer): a fast session then does not spin frames meanwhile.
    virtual bool Idle() const { return false; }
};

// The first widget of that name under the node that is shown, or null.
eng::Widget* FindShown(eng::Node* node, const std::string& name);

// Every shown popup under the node (a widget with the popup's blocker).
void FindPopups(eng::Node* node, std::vector<eng::Widget*>* popups);
// The button that answers a popup the battle opens by itself (a goblin's
// reward, the fairy's offer, ...), or null for any other layout.
const char* BattlePopupButton(const std::string& layout);

// Past the title: true once the battle scene runs, out of any transition. A
// first run's prologue is named once, "<step>: watching the prologue".
bool ReachedBattle(StepSession& session, const std::string& step, bool* watchingPrologue);

// The running battle's interface layer, or null.
BattleUILayer* BattleLayer();
// The same once its bottom menu is built, or null.
BattleUILayer* MenuLayer();

// Taps the shown widget of that name under `root` (null: none) with a
// "player: taps" line; false, with the line "<step>: no <name> shown", when
// there is none.
bool TapNamed(StepSession& session, const std::string& step, eng::Node* root,
              const std::string& name);

// True while the layer waits for a server answer.
bool AnswerPending(const BattleUILayer* layer);
// True while a request is queued or the network is busy with one.
bool RequestsOutstanding();

// True when the button is shown and bright (it takes a tap).
bool Bright(const eng::Widget* button);

// The account's gems and coins; 0 before it is loaded.
int Gems();
int Coins();

// The frame a step's phase began.
class PhaseClock {
public:
    void Mark();
    bool Waited(uint64_t frames) const;
    uint64_t Frames() const;
    // False until the first Mark.
    bool Marked() const { return mark_ != 0; }

private:
    uint64_t mark_ = 0;
};

// The step of that name, or null while it is not built.
std::unique_ptr<Step> MakeStep(const std::string& name);

// "tutorial": past the title into the battle (through the prologue on a
// first run), then the first-play tutorial played to its end by tapping its
// shown panels and the monster. The session plays it first whenever the
// account's tutorial is unfinished, named or not.
std::unique_ptr<Step> MakeTutorialStep();

// "battle": past the title into the battle (through the prologue on a first
// run), then the battle for the session's play seconds.
std::unique_ptr<Step> MakeBattleStep();

// "menu": the bottom menu slid open and shut, then the back key's exit
// dialog, cancelled.
std::unique_ptr<Step> MakeMenuStep();

// "hud": the tap damage, a placed hero's first learnable mastery (its popup
// opened from the mastery's row on the hero panel) and the gold storage each
// raised one level as soon as its button is bright, the popups closed by
// their exits, then a ready skill fired once.
std::unique_ptr<Step> MakeHudStep();

// "heroes": on the hero panel, slot 1 emptied, reserve hero 3 placed there
// from the empty slot's list, and its first mastery raised one level as soon
// as the gold allows, each through its button and confirm dialog.
std::unique_ptr<Step> MakeHeroesStep();

// "world-map": through the bottom menu onto the world map, stage 1-1's
// popup, its hero tab, the first hero and the start; the stage tapped to
// its end and won, then back in the battle the reopened popup and the page
// closed by their exits.
std::unique_ptr<Step> MakeWorldMapStep();

// "raid": the world map's raid lobby, the nickname set, one hero joined and
// a free raid started from the party selection, tapped through to its
// result and back to the lobby; at a closed hour the lobby's refusal only.
std::unique_ptr<Step> MakeRaidStep();

// "rebirth": a rebirth through the tap HUD's popup, its confirmation and
// its result; "artifacts": the artifact popup's box opened with the stones
// the rebirth gave. The last two steps of the returning player's session.
std::unique_ptr<Step> MakeRebirthStep();
std::unique_ptr<Step> MakeArtifactsStep();
// "shop" and "quests": the first coin offer bought on the shop's coin tab
// until it shows sold out; the first daily quest complete (tapping on until
// one is) claimed through its reward popup.
std::unique_ptr<Step> MakeShopStep();
std::unique_ptr<Step> MakeQuestsStep();
// "mine": mine 1 crewed with reserve hero 4 through the mine page's crew
// popup; the row must then show the crew's DPS digging.
std::unique_ptr<Step> MakeMineStep();
// "mail" and "settings": the first mail received from the mailbox (or the
// empty mailbox read) and its popup and page closed; the event-notice switch
// of the settings page flipped and the page closed.
std::unique_ptr<Step> MakeMailStep();
std::unique_ptr<Step> MakeSettingsStep();
// "weapons": the hero page's weapon tab equips the first listed free weapon
// on the shown hero; the weapon page then shows it held with the hero's
// icon, and its exit closes the menu.
std::unique_ptr<Step> MakeWeaponsStep();

}  // namespace runner
