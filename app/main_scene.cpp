/*
 * Runs the title as a chain of states. ChangeState records a state and starts its work; the answer
 * comes back through a callback, which picks the next state. The usual way is version check,
 * terms, sign-in, login, user data, event data, notice, restore, preload and the switch of scene.
 * A network error leaves the state as it is and shows a popup whose OK button enters it again.
 * Callbacks that can outlive the scene test a weak pointer before they touch it.
 */
#include "app/main_scene.h"

#include <algorithm>
#include <utility>

#include "app/document.h"
#include "app/main_ui_layer.h"
#include "app/network.h"
#include "app/popup_agreement.h"
#include "core/data_manager.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/sprite_frame_cache.h"
#include "ui/common_popups.h"
#include "ui/ui_helper.h"

namespace {

// The loaded account's tutorial progress; 0 (a new player) without one.
int TutorialProgress() {
    const Resource::Account* account = GameData::getInstance()->resourceData.account.get();
    return account != nullptr ? account->tutorial_progress : 0;
}

}  // namespace

MainScene* MainScene::create() {
    return eng::CreateNode<MainScene>();
}

// A popup in the list carries the reference AddPopup took and, until it is cleared, its creator's
// as well. A null widget marks a cleared popup, so an open one is released twice here and a
// cleared one once.
MainScene::~MainScene() {
    for (UIPopupRoot* popup : popups_) {
        if (popup->widget != nullptr) {
            // Never cleared: the creator's reference is still held.
            popup->release();
        }
        popup->release();
    }
    popups_.clear();
}

const std::vector<std::string>& MainScene::PreloadSheets() {
    static const std::vector<std::string> sheets = {
        "UI/Brackwater_UI0.plist",
        "UI/Brackwater_UI1.plist",
        "Image/Icons_0.plist",
        "Image/Characters_Effects0.plist",
        "Image/Characters_Effects1.plist",
        "Image/Monsters1.plist",
        "Image/Monsters2.plist",
    };
    return sheets;
}

bool MainScene::init() {
    if (!eng::Scene::init()) {
        return false;
    }
    GameData::getInstance()->ReleaseAll();

    eng::KeyListener* keys = eng::KeyListener::create();
    keys->onKeyReleased = [](eng::KeyCode key, eng::Event*) {
        if (key == eng::KeyCode::kBack) {
            Document::getInstance()->GameExit();
        }
    };
    eng::InputDispatcher::Instance().addListener(keys, this);

    layer_ = MainUILayer::create();
    if (layer_ == nullptr) {
        return false;
    }
    // The layer's delayed start of the version check goes through this pointer; without it the
    // state machine would never begin.
    layer_->setScene(this);
    addChild(layer_);
    // Only the scene is scheduled here; update passes the time step on to the layer by hand.
    scheduleUpdate();
    return true;
}

void MainScene::onEnter() {
    eng::Scene::onEnter();
    DataManager::getInstance()->ParseLocalData();
    Document::getInstance()->PlayBGM(kTitleMusic, false);
}

// The layer goes first, so that the message of the preload state is set before PreloadNextFrame
// blocks this thread.
void MainScene::update(float dt) {
    if (layer_ != nullptr) {
        layer_->update(dt);
    }
    if (preloadPending_ && eng::Director::Instance().getFrameCount() >= preloadFrame_) {
        // Cleared before the call, so that one entry into the preload state loads once.
        preloadPending_ = false;
        PreloadNextFrame();
    }
}

// The state is stored before it acts, which Reconnect relies on. Some states call ChangeState
// again from inside the switch: with the terms already accepted, Agreement moves to
// CheckNativeLogin within the same call. On return state_ may therefore already hold a later
// state, so code added after the switch must not assume that it still equals the argument.
void MainScene::ChangeState(State state) {
    state_ = state;
    if (observer_) {
        observer_(state);
    }
    Document* doc = Document::getInstance();
    std::weak_ptr<char> alive = Alive();
    // Shared by the silent check and the sign-in the player starts. A failure of either goes to
    // GuestCheck, which logs a known guest in and otherwise brings the sign-in buttons back.
    auto onLogin = [this, alive](bool ok, const std::string&, const std::string&) {
        if (!alive.expired()) {
            ChangeState(ok ? State::Login : State::GuestCheck);
        }
    };

    switch (state) {
        case State::VersionCheck:
            DataManager::getInstance()->StartVersionCheckAndDownload([this, alive](int result) {
                if (!alive.expired()) {
                    VersionCheckCallback(result);
                }
            });
            break;
        case State::Agreement:
            if (doc->IsGameAgreement()) {
                ChangeState(State::CheckNativeLogin);
            } else {
                // The reference that comes with new is kept on purpose: the destructor counts on
                // it when the popup is still open.
                auto* popup = new PopupAgreement();
                popup->Init();
                AddPopup(popup);
            }
            break;
        case State::Permission:
            doc->CheckPermission([this, alive] {
                if (!alive.expired()) {
                    ChangeState(State::CheckNativeLogin);
                }
            });
            break;
        case State::CheckNativeLogin:
            doc->CheckNativeLogin(onLogin);
            break;
        case State::GuestCheck:
            if (doc->IsGuestLogin()) {
                // The guest id has to be set before the Login state, which queues its request at
                // once.
                doc->SetGuestID();
                ChangeState(State::Login);
            } else {
                ChangeState(State::ShowLoginButtons);
            }
            break;
        case State::ShowLoginButtons:
            if (layer_ != nullptr) {
                layer_->ChangeState(MainUILayer::State::Shown);
            }
            break;
        case State::NativeLogin:
            doc->NativeLogin(onLogin);
            break;
        case State::Login:
            DoNetwork(ServerAction::Login);
            break;
        case State::UserData:
            DoNetwork(ServerAction::Get_Userdata);
            break;
        case State::EventData:
            DataManager::getInstance()->StartDownloadEvent([this, alive] {
                if (!alive.expired()) {
                    ChangeState(State::WaitNotice);
                }
            });
            break;
        case State::WaitNotice:
            // No callback is passed, so nothing here leaves this state: the platform's answer
            // comes in through the exported callbacks. The same holds for WaitRestore below.
            doc->LoadNoticePopup();
            break;
        case State::WaitRestore:
            doc->RestorePurchase();
            break;
        case State::Preload: {
            GameData::getInstance()->isUserDataLoaded = true;
            // The rest waits for the next frame, so that this state's message
            // is up before the heavy loading.
            eng::Director& director = eng::Director::Instance();
            // Entered during frame 100, this gives 101, so the rest of frame 100 cannot start the
            // loading. Entered between frames with the counter at 100, it gives 100, and the next
            // update may load.
            preloadFrame_ = director.getFrameCount() + (director.isInFrame() ? 1 : 0);
            preloadPending_ = true;
            break;
        }
        case State::ShowNotice: {
            // A new player, with tutorial progress 0, gets no notice even when one is loaded. The
            // next state follows at once in either case and does not wait for the notice to be
            // closed.
            if (noticeLoad_ && TutorialProgress() != 0) {
                doc->ShowNoticeUI();
            }
            ChangeState(State::NextScene);
            break;
        }
        case State::NextScene: {
            const Resource::Account* account = GameData::getInstance()->resourceData.account.get();
            int grade = account != nullptr ? account->grade : 0;
            if (layer_ != nullptr) {
                layer_->SetMessage(doc->getDataDialogString("LoginGradeText", grade));
            }
            // The delay leaves the greeting on screen for a moment. The switch uses the scene that
            // PreloadNextFrame prepared, so this state must come after the preload.
            runAction(eng::Sequence::create(
                {eng::Delay::create(kLeaveDelay), eng::CallFunction::create([] {
                     Document::getInstance()->ReplaceSceneProloaded();
                 })}));
            break;
        }
        case State::Nothing:
        case State::None:
            break;
    }
}

// The order matters: the user data is already loaded when the game data is set up, and sheets and
// fonts are in place before the next scene is built from them. Progress 0 leads to the prologue,
// any other value to the battle.
void MainScene::PreloadNextFrame() {
    GameData* gd = GameData::getInstance();
    gd->InitData();
    eng::SpriteFrameCache& frames = eng::SpriteFrameCache::Instance();
    for (const std::string& sheet : PreloadSheets()) {
        frames.addSpriteFramesWithFile(sheet);
    }
    Document* doc = Document::getInstance();
    doc->LoadFontData();
    doc->PreloadScene(TutorialProgress() != 0 ? SceneType::Battle : SceneType::Prologue);
    runAction(eng::CallFunction::create([this] { ChangeState(State::ShowNotice); }));
}

// Works because a failed request leaves state_ alone. After a failed "Get_Userdata" the state is
// still UserData, so only that request is sent again and not the login before it.
void MainScene::Reconnect() {
    ChangeState(state_);
}

// The payload is handed over to the queue and may be null for actions without texts. The answer
// can come after the title is gone, hence the check before the member call.
void MainScene::DoNetwork(int action, std::unique_ptr<HttpPayload> payload) {
    std::weak_ptr<char> alive = Alive();
    Network::getInstance()->AddQueue(
        action, std::move(payload),
        [this, alive](HttpResultData result) {
            if (!alive.expired()) {
                NetworkEndCallback(std::move(result));
            }
        },
        SceneType::Title);
}

void MainScene::NetworkEndCallback(HttpResultData result) {
    // Failures of the transport and unreadable answers are sorted out before the action is looked
    // at, so the cases below can count on an answer that was received and decoded.
    if (result.errorText.has_value() || result.resultCode == ResultCode::NotJson ||
        result.resultCode == ResultCode::NoApply24) {
        PopupNetworkError();
        return;
    }
    switch (result.action) {
        case ServerAction::Get_Userdata:
            // Only a loaded account goes on: an error answer, or one that is
            // JSON but no object, would leave an empty account that the next
            // "Update_User" sends for the player. Retry instead.
            if (result.resultCode != ResultCode::Success ||
                !DataManager::getInstance()->ParseUserData(result.body)) {
                PopupNetworkError();
                return;
            }
            Document::getInstance()->IgawSetUserID();
            ChangeState(State::EventData);
            break;
        case ServerAction::Restore_InappBuy:
            PopupInappRestore();
            break;
        case ServerAction::Login:
            if (result.resultCode == ResultCode::Success) {
                ChangeState(State::UserData);
            } else if (result.resultCode == ResultCode::LoginBlocked) {
                PopupBlockID();
            } else {
                // A code the title does not know: the retry, not a wait for good.
                PopupNetworkError();
            }
            break;
        default:
            break;
    }
}

// Only DataReady goes on to the terms. The other results handled here stop at a popup with the
// state still VersionCheck, so the retry after a network error runs the whole check again.
void MainScene::VersionCheckCallback(int result) {
    switch (result) {
        case DataManager::NetworkError:
            PopupNetworkError();
            break;
        case DataManager::ClientUpdate:
            PopupClientUpdate();
            break;
        case DataManager::ServerClosed:
            PopupServerClose();
            break;
        case DataManager::DataReady:
            ChangeState(State::Agreement);
            break;
        default:
            break;
    }
}

void MainScene::RestoreInappItems(bool ok, const std::vector<std::string>& ids,
                                  const std::vector<std::string>& receipts,
                                  const std::vector<std::string>& signatures) {
    if (!ok) {
        ChangeState(State::Preload);
        return;
    }
    auto payload = std::make_unique<HttpPayload>();
    // The three lists run in parallel, and the shortest one sets the count, so that no index runs
    // past an end. With 3 ids, 3 receipts and 2 signatures, two purchases are sent as six texts in
    // the order id, receipt, signature. Empty lists still send the request, with no texts.
    size_t count = std::min({ids.size(), receipts.size(), signatures.size()});
    for (size_t i = 0; i < count; ++i) {
        payload->texts.push_back(ids[i]);
        payload->texts.push_back(receipts[i]);
        payload->texts.push_back(signatures[i]);
    }
    DoNetwork(ServerAction::Restore_InappBuy, std::move(payload));
}

// ---- popups ----

void MainScene::AddPopup(UIPopupRoot* popup) {
    // Popups already cleared are only held by this list.
    popups_.erase(std::remove_if(popups_.begin(), popups_.end(),
                                 [](UIPopupRoot* held) {
                                     if (held->widget == nullptr) {
                                         // Gives back the list's own reference. remove_if tests
                                         // each entry exactly once, so the release cannot happen
                                         // twice.
                                         held->release();
                                         return true;
                                     }
                                     return false;
                                 }),
                  popups_.end());
    // This reference keeps the object valid while it is in the list, so that its widget can still
    // be read after the popup has been closed.
    popup->retain();
    popups_.push_back(popup);
    if (layer_ != nullptr) {
        layer_->addChild(popup, kPopupZOrder);
    }
}

// The actions passed in capture the scene as a plain pointer. The check made here before running
// them covers every message popup, so the callers need none of their own.
void MainScene::ShowMessagePopup(const std::string& key, std::function<void()> ok) {
    std::weak_ptr<char> alive = Alive();
    UIPopupCommon* popup = UIHelper::getInstance()->CreatePopup(
        UIPopupCommon::OkOnly, Document::getInstance()->getDataDialogString(key),
        [alive, ok = std::move(ok)](eng::Widget*, eng::TouchEventType) {
            if (!alive.expired() && ok) {
                ok();
            }
        },
        nullptr, SceneType::Title);
    if (popup != nullptr) {
        AddPopup(popup);
    }
}

void MainScene::PopupNetworkError() {
    ShowMessagePopup("NetworkError0", [this] { Reconnect(); });
}

void MainScene::PopupClientUpdate() {
    ShowMessagePopup("ClientUpdate", [this] { OpenGameMarket(); });
}

// The popup goes up again before the store page opens, so that a player who comes back without
// updating meets it once more and not an idle title.
void MainScene::OpenGameMarket() {
    PopupClientUpdate();
    Document::getInstance()->OpenGameMarketPage();
}

void MainScene::PopupServerClose() {
    ShowMessagePopup("ServerClosing", [] { Document::getInstance()->GameExit(); });
}

void MainScene::PopupBlockID() {
    ShowMessagePopup("Block_ID", [] { Document::getInstance()->GameExit(); });
}

void MainScene::PopupInappRestore() {
    // The restore is the last wait on the server, so the way goes on with the preload.
    ShowMessagePopup("Inapp_Restore_Complete", [this] { ChangeState(State::Preload); });
}
