#pragma once
// The title tests' set-up: the stand-in game server in-process with a real
// seed (download_fixture.h), the desktop platform answering through the
// exported callbacks, the text tables read, and the scenes the title leads to
// registered as recording scenes. The title is run as the app runs it, and
// every state it enters is recorded.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <vector>

#include "app/document.h"
#include "app/download_fixture.h"
#include "app/main_scene.h"
#include "app/main_ui_layer.h"
#include "app/native_call.h"
#include "core/data_manager.h"
#include "engine/director.h"
#include "engine/widget_test_aids.h"
#include "engine/widgets.h"
#include "server/account_store.h"

namespace titletest {

using State = MainScene::State;

inline std::vector<int> States(std::initializer_list<int> values) {
    return std::vector<int>(values);
}

class TitleTest : public downloadtest::DownloadTest {
protected:
    static constexpr long long kUuid = 100001;

    void SetUp() override {
        downloadtest::DownloadTest::SetUp();
        doc().parseData();
        InstallNativeCallbacks();
        Document::RegisterSceneFactory(
            SceneType::Title, [] { return static_cast<eng::Scene*>(MainScene::create()); });
        Document::RegisterSceneFactory(SceneType::Prologue, [this] {
            return static_cast<eng::Scene*>(
                eng::CreateNode<apptest::LogScene>(&sceneLog_, "prologue"));
        });
        Document::RegisterSceneFactory(SceneType::Battle, [this] {
            return static_cast<eng::Scene*>(
                eng::CreateNode<apptest::LogScene>(&sceneLog_, "battle"));
        });
        Document::RegisterReconnectSceneFactory([this](int code) {
            return static_cast<eng::Scene*>(
                eng::CreateNode<apptest::LogScene>(&sceneLog_, "reconnect" + std::to_string(code)));
        });
    }

    void TearDown() override {
        // The scenes go while the controller still exists.
        eng::Director::Instance().reset();
        delete DataManager::dataManager;
        downloadtest::DownloadTest::TearDown();
    }

    // ---- installs and accounts ----

    // Versions equal to the seed's: the version check fetches nothing.
    void PutCurrentInstall() {
        downloadtest::Put(Writable("dbver.dat"), "1");
        downloadtest::Put(Writable("resver.dat"), "2");
        downloadtest::Put(Writable("ShareData.json"), SeedFile("ShareData.json"));
    }

    // An account on the server, known by the platform login id, made from
    // the seed's new account. The server is restarted to read it.
    void PutAccount(const std::string& loginId, int tutorial, int grade, bool blocked) {
        StopServer();
        rapidjson::Document account;
        account.Parse(SeedFile("new_account.json").c_str());
        ASSERT_TRUE(account.IsObject());
        auto& alloc = account.GetAllocator();
        auto set = [&alloc](rapidjson::Value& object, const char* key, rapidjson::Value value) {
            if (object.HasMember(key)) {
                object[key] = value;
            } else {
                object.AddMember(rapidjson::Value(key, alloc), value, alloc);
            }
        };
        std::string loginKey = bwserver::AccountStore::LoginKey(loginId);
        std::string uuid = std::to_string(kUuid);
        set(account, "format", rapidjson::Value(1));
        set(account, "uuid", rapidjson::Value(uuid.c_str(), alloc));
        set(account, "login_key", rapidjson::Value(loginKey.c_str(), alloc));
        set(account, "blocked", rapidjson::Value(blocked));
        set(account["user"], "tutorial_progress", rapidjson::Value(tutorial));
        set(account["user"], "grade", rapidjson::Value(grade));
        // The seed's heroes are all in reserve; a player past the tutorial
        // has placed hero 1 in slot 1, as the tutorial does.
        if (tutorial == 100) {
            for (rapidjson::Value& hero : account["user"]["character"].GetArray()) {
                if (hero["share:character:index"].GetInt() == 1) {
                    hero["place"] = 1;
                    hero["pos"] = 1;
                }
            }
        }
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        account.Accept(writer);
        downloadtest::Put(folder_ / ("accounts/account_" + uuid + ".json"), text.GetString());
        StartServer(0);
    }

    // A returning player: current install, terms accepted, and a platform
    // account the silent check knows.
    void SetUpReturningPlayer(int tutorial = 100, int grade = 3, bool blocked = false,
                              bool currentInstall = true) {
        if (currentInstall) {
            PutCurrentInstall();
        }
        doc().SetGameAgreement(true);
        platform_.ScriptSignInCheck(plat::SignInAnswer::Success(kLoginId, "token-1"));
        PutAccount(kLoginId, tutorial, grade, blocked);
    }

    void AddFaults(bwserver::FaultKind kind, int action, int count, int code = 0) {
        bwserver::Fault fault;
        fault.kind = kind;
        fault.action = action;
        fault.count = count;
        fault.result_code = code;
        server_->AddFault(fault);
    }

    // ---- running ----

    // The title as the logo hands over to it.
    void StartTitle() {
        MainScene* title = MainScene::create();
        ASSERT_NE(title, nullptr);
        title->SetStateObserver([this](State state) {
            states_.push_back(static_cast<int>(state));
            if (state == State::ShowNotice) {
                preloadAtNotice_ = doc().getPreloadSceneType();
            }
        });
        doc().SetScene(title, SceneType::Title);
        eng::Director::Instance().runWithScene(title);
    }

    MainScene* Title() { return doc().getMainScene(); }
    MainUILayer* Layer() { return Title() != nullptr ? Title()->getLayer() : nullptr; }
    eng::Widget* Root() { return Layer() != nullptr ? Layer()->getRootWidget() : nullptr; }

    // Frames until `done`, noting each new text of the two status lines.
    bool Run(const std::function<bool()>& done, int limitMs = 30000) {
        return RunUntil(
            [&] {
                if (MainUILayer* layer = Layer()) {
                    Note(messages_, layer->getMessage());
                    Note(downloads_, layer->getDownload());
                }
                return done();
            },
            limitMs);
    }
    void Frames(int n) {
        int left = n;
        Run([&] { return left-- <= 0; });
    }

    bool Entered(const std::string& name) const {
        for (const std::string& line : sceneLog_) {
            if (line == "enter:" + name) {
                return true;
            }
        }
        return false;
    }
    bool RunToScene(const std::string& name) {
        return Run([&] { return Entered(name); });
    }

    // The open (not closing) popups of that layout name on the title layer.
    std::vector<eng::Widget*> OpenPopups(const std::string& name) {
        std::vector<eng::Widget*> out;
        if (Root() == nullptr) {
            return out;
        }
        for (eng::Node* child : Root()->getChildren()) {
            auto* widget = dynamic_cast<eng::Widget*>(child);
            if (widget != nullptr && widget->getName() == name && widget->isEnabled()) {
                out.push_back(widget);
            }
        }
        return out;
    }
    // The text of the open message dialog, or "" when none is open.
    std::string DialogText() {
        std::vector<eng::Widget*> open = OpenPopups("Common_Popup");
        if (open.empty()) {
            return "";
        }
        auto* label = dynamic_cast<eng::BitmapText*>(
            eng::FindWidgetByPath(open.back(), "Main/Txt_Popup_Content"));
        return label != nullptr ? label->getString() : "";
    }
    bool RunToDialog(const std::string& key) {
        std::string text = doc().getDataDialogString(key);
        return Run([&] { return DialogText() == text; });
    }
    // Runs until a dialog with `key`'s text opens after the one of that text
    // still on screen has gone (an answered dialog fades out for a few frames
    // with its text) and `also` holds. Without the first wait a round would
    // be read off the old dialog, before its downloads have been made.
    bool RunToNextDialog(const std::string& key, const std::function<bool()>& also) {
        std::string text = doc().getDataDialogString(key);
        return Run([&] { return DialogText() != text; }) &&
               Run([&] { return DialogText() == text && also(); });
    }
    // Lets the dialog finish opening, then taps its OK.
    bool TapDialogOk() {
        Frames(12);
        std::vector<eng::Widget*> open = OpenPopups("Common_Popup");
        return !open.empty() && eng::TapWidget(open.back(), "Main/Panel_Ok_Only/Btn_Ok");
    }

    bool Tap(const std::string& path) { return eng::TapWidget(Root(), path); }

    // Runs to play, answering each network-error popup with OK as a player
    // would (at most `limit` of them); false when play is not reached.
    bool RunToPlayRetrying(int limit, int* oks) {
        *oks = 0;
        const std::string error = Dialog("NetworkError0");
        while (true) {
            if (!Run([&] { return Entered("battle") || DialogText() == error; })) {
                return false;
            }
            if (Entered("battle")) {
                return true;
            }
            if (*oks >= limit) {
                return false;
            }
            Frames(12);  // the opening bounce
            std::vector<eng::Widget*> open = OpenPopups("Common_Popup");
            if (open.empty() || !eng::TapWidget(open.back(), "Main/Panel_Ok_Only/Btn_Ok")) {
                return false;
            }
            ++*oks;
            // Until the answered popup has gone (another may have come).
            eng::Widget* answered = open.back();
            if (!Run([&] {
                    std::vector<eng::Widget*> now = OpenPopups("Common_Popup");
                    return std::find(now.begin(), now.end(), answered) == now.end();
                })) {
                return false;
            }
        }
    }

    // Whether the player of PutAccount is the one loaded: the account's
    // grade, money and its three heroes.
    void ExpectRealPlayerLoaded(int grade = 3) {
        EXPECT_TRUE(gd().isUserDataLoaded);
        EXPECT_EQ(gd().getUserUUID(), kUuid);
        const Resource::Account* account = gd().resourceData.account.get();
        ASSERT_NE(account, nullptr);
        EXPECT_EQ(account->grade, grade);
        EXPECT_EQ(account->cash, 100);
        EXPECT_EQ(account->stage_lv, 1);
        EXPECT_EQ(gd().resourceData.ownedHeroes.size(), 3u);
    }

    // The method names the platform received, in order, of those listed.
    std::vector<std::string> PlatformCalls(const std::vector<std::string>& of) const {
        std::vector<std::string> out;
        for (const std::string& name : platform_.CallNames()) {
            if (std::find(of.begin(), of.end(), name) != of.end()) {
                out.push_back(name);
            }
        }
        return out;
    }

    int ServerPosts(const std::string& action) { return ServerLogCount("POST " + action + " "); }

    std::string Dialog(const std::string& key, int index = -1) {
        return doc().getDataDialogString(key, index);
    }

    static void Note(std::vector<std::string>& seen, const std::string& text) {
        if (seen.empty() || seen.back() != text) {
            seen.push_back(text);
        }
    }
    // Whether `wanted` appears in `seen` in this order (others between).
    static bool InOrder(const std::vector<std::string>& seen,
                        const std::vector<std::string>& wanted) {
        size_t next = 0;
        for (const std::string& text : seen) {
            if (next < wanted.size() && text == wanted[next]) {
                ++next;
            }
        }
        return next == wanted.size();
    }

    static constexpr const char* kLoginId = "player-1";

    std::vector<std::string> sceneLog_;
    std::vector<int> states_;
    int preloadAtNotice_ = -2;
    std::vector<std::string> messages_;
    std::vector<std::string> downloads_;
};

}  // namespace titletest
