#pragma once
// MainScene: the title. It takes the player from a cold start to a loaded
// game through one state machine: version check and downloads, the terms,
// sign-in (platform account or guest), "Login", "Get_Userdata", the event
// data, the platform's notice data and restored purchases, the preload of
// art and of the next scene, and the switch to it. Every return to the title
// (after a reconnect or a long absence) runs the same road from the start.
//
// The platform's notice and restore answers reach it through the exported
// callbacks (app/native_call.h), on the main thread.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/server_action.h"
#include "engine/scene.h"

class MainUILayer;
class UIPopupRoot;

class MainScene : public eng::Scene {
public:
    enum class State : int {
        VersionCheck = 0,      // version check and data download
        Login = 1,             // send "Login"
        UserData = 2,          // send "Get_Userdata"
        EventData = 3,         // event data download
        ShowNotice = 4,        // show the platform's notice when loaded
        Preload = 5,           // preload (continues on the next frame)
        NextScene = 6,         // leave for the next scene
        CheckNativeLogin = 7,  // check the platform sign-in
        NativeLogin = 8,       // start a platform sign-in
        WaitNotice = 9,        // wait for the platform's notice data
        WaitRestore = 10,      // wait for restored purchases
        Nothing = 11,
        Agreement = 12,         // terms agreement
        Permission = 13,        // permissions
        GuestCheck = 14,        // guest check
        ShowLoginButtons = 15,  // show the sign-in buttons
        None = 16,              // no state yet
    };

    // The popups' z order on the layer.
    static constexpr int kPopupZOrder = 100;
    // Seconds from entering to the version check.
    static constexpr float kStartDelay = 0.5f;
    // Seconds the grade greeting shows before the switch.
    static constexpr float kLeaveDelay = 0.2f;

    // The title music, played once on entering.
    static constexpr int kTitleMusic = 45;

    static MainScene* create();
    // Lets go of the popups it still holds.
    ~MainScene() override;

    // Releases the game state, installs the back key (ends the game), makes
    // the layer and schedules the per-frame update.
    bool init() override;
    // Parses the local data tables and plays the title music once.
    void onEnter() override;
    // Runs the layer's per-frame update.
    void update(float dt) override;

    // Records the state and acts on it.
    void ChangeState(State state);
    State getState() const { return state_; }
    // ChangeState with the current state again (the network error's retry).
    void Reconnect();

    // Queues the action for scene kind 1 with NetworkEndCallback.
    void DoNetwork(int action, std::unique_ptr<HttpPayload> payload = nullptr);
    void NetworkEndCallback(HttpResultData result);
    // The version check's result (DataManager::VersionCheckResult).
    void VersionCheckCallback(int result);

    // From the exported callbacks.
    void SetNoticeLoad(bool loaded) { noticeLoad_ = loaded; }
    bool isNoticeLoad() const { return noticeLoad_; }
    void RestoreInappItems(bool ok, const std::vector<std::string>& ids,
                           const std::vector<std::string>& receipts,
                           const std::vector<std::string>& signatures);

    // The title's message popups (one OK button each).
    void PopupNetworkError();  // OK: Reconnect
    void PopupClientUpdate();  // OK: OpenGameMarket
    void OpenGameMarket();     // the popup again, and the store page
    void PopupServerClose();   // OK: the game ends
    void PopupBlockID();       // OK: the game ends
    void PopupInappRestore();  // OK: state 5

    MainUILayer* getLayer() const { return layer_; }

    // Told of every state change, before the state acts (tests, logs).
    using StateObserver = std::function<void(State)>;
    void SetStateObserver(StateObserver observer) { observer_ = std::move(observer); }

    // The sprite sheets loaded before the next scene is built.
    static const std::vector<std::string>& PreloadSheets();

private:
    // The part of state 5 that runs on the next frame.
    void PreloadNextFrame();
    // A dialog of one OK button with the dialog text of `key`, on the layer.
    void ShowMessagePopup(const std::string& key, std::function<void()> ok);
    // Adds the popup to the layer and keeps a reference until the scene goes,
    // so that a popup still open when the title is torn down (the game ends,
    // the scene is replaced) is freed with it.
    void AddPopup(UIPopupRoot* popup);
    // Expires with the scene: the callbacks handed to the request queue, the
    // data manager and the controller can outlive it, so they check it first.
    std::weak_ptr<char> Alive() const { return alive_; }

    MainUILayer* layer_ = nullptr;  // a child of the scene
    State state_ = State::None;
    bool noticeLoad_ = false;
    StateObserver observer_;
    std::vector<UIPopupRoot*> popups_;  // retained
    bool preloadPending_ = false;
    uint64_t preloadFrame_ = 0;  // the frame from which the preload may run
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};
