#pragma once
// Document: the application controller. One object for the whole run that
// switches scenes and knows which one runs, remembers which outside screen of
// the platform layer is open, plays music and effects, answers time and
// random questions, reads and writes small files, holds the text and balance
// tables, wraps the platform layer's calls and ends the game.
//
// Scenes: the scene classes live in the folders above this one, so each scene
// kind registers how it is built (RegisterSceneFactory and the factories of
// the scene-specific switches). The registrations belong to the program, not
// to one controller: they survive the controller's deletion.
//
// Time: every "now" of the game is the client clock moved to the game
// server's zone (UTC + 8 hours) and turned back into seconds by the C
// library's local-time conversion; server times in records compare with it
// directly. The clock and the random source can be replaced (tests).
//
// Errors the player should see are shown as platform toasts through
// ShowMessage; the controller installs it as the sink of core/report.h while
// it exists. It also installs, for the same time, what the game rules take
// from it: the text lookups (core/text_source.h), the clock and the
// analytics events (core/app_hooks.h), the random draws and the achievement
// unlock (core/app_services.h).
//
// Main thread only.
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "core/app_hooks.h"
#include "core/app_services.h"
#include "core/number.h"
#include "core/report.h"
#include "core/resource_records.h"
#include "core/share_records.h"
#include "core/text_source.h"
#include "core/user_data_hooks.h"
#include "engine/geometry.h"

namespace eng {
class Armature;
class Scene;
}  // namespace eng

// The scene classes, built by later folders; the typed getters below are
// templates so that only their callers need the full class.
class MainScene;
class BattleScene;
class InAppPurchase;
class WorldScene;
class WorldBossScene;

// The kinds of scene; the same numbers name the asking scene in the request
// queue.
namespace SceneType {
enum Type : int {
    Logo = 0,
    Title = 1,
    Prologue = 2,
    Battle = 3,
    World = 4,
    Worldboss = 5,
    None = 6,  // preloading it builds nothing; switching to it shows nothing
    Reconnect = 7,
};
}  // namespace SceneType

// Which outside screen of the platform layer is open. The platform calls set
// it; the return to the foreground reads it.
namespace AppState {
enum Type : int {
    Normal = 0,
    External = 1,  // browser or community page; also set on going to the background
    Purchase = 2,
    SignIn = 3,
    RandomAd = 4,
    WebView = 5,
    Coupon = 6,
    OfferWall = 7,
    Leaderboard = 8,
    Achievements = 9,
};
}  // namespace AppState

// The seven data tables, by number.
namespace DataTable {
enum Type : int {
    Level = 0,     // "data/data_level.json": balance values
    FileName = 1,  // "data/data_filename.json"
    Etc = 2,       // "data/data_etc.json"
    Dialog = 3,    // "data/data_dialog_<language>.json"
    Position = 4,  // "data/data_pos.json": [x, y] pairs
    Unused = 5,
    UI = 6,  // "data/data_ui_<language>.json"
    Count = 7,
};
}  // namespace DataTable

class Document {
public:
    // ---- settings-store keys ----
    static constexpr const char* kKeyBGM = "BGM_IS_ON";
    static constexpr const char* kKeyEM = "EM_IS_ON";
    static constexpr const char* kKeyPushMoney = "P_M_IS_ON";
    static constexpr const char* kKeyPushStamina = "P_S_IS_ON";
    static constexpr const char* kKeyGameAgreement = "GAME_AGREEMENT";
    static constexpr const char* kKeyGuestLogin = "GUEST_LOGIN";
    static constexpr const char* kKeyPopupPurchase = "POPUP_PURCHASE";
    static constexpr const char* kKeyTutoWorld = "TUTO_WORLD_POPUP_END";
    static constexpr const char* kKeyTutoWorldboss = "TUTO_WORLDBOSS_POPUP_END";

    // Local notification ids.
    static constexpr int kLocalPushMoney = 100;
    static constexpr int kLocalPushStamina = 200;

    // The language of the text tables, fixed for this build.
    static constexpr const char* kBuildLanguage = "taiwan";
    // The published app's store id (the market page).
    static constexpr const char* kStoreAppId = "com.tesdor.Brackwater";
    // Longest toast text before its line end.
    static constexpr size_t kMaxMessageLength = 16381;

    using Party = std::map<int, Resource::Character*>;
    // Each factory returns a new scene, initialised and autoreleased (as
    // eng::CreateNode makes it), or null when it cannot be built.
    using SceneFactory = std::function<eng::Scene*()>;
    // The battle scene for the return from a world stage: the stage, its
    // party and the result argument (the button of the result popup).
    using BattleReturnFactory =
        std::function<eng::Scene*(const Share::WorldStage* stage, const Party& party, int result)>;
    // The world-stage scene for a stage and the party (the scene copies it).
    using WorldSceneFactory =
        std::function<eng::Scene*(const Share::WorldStage* stage, const Party& party)>;
    using WorldbossSceneFactory = std::function<eng::Scene*(const Party& party)>;
    // The reconnect scene, given the error code to show.
    using ReconnectSceneFactory = std::function<eng::Scene*(int code)>;

    using LoginCallback =
        std::function<void(bool ok, const std::string& id, const std::string& token)>;
    using Clock = std::function<std::time_t()>;    // UTC seconds since the epoch
    using RandomGenerator = std::function<int()>;  // non-negative values

    static Document* doc;
    static Document* getInstance();

    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // ---- scene registrations ----
    // How the plain switch and the preload build each kind (0 to 5, 7).
    static void RegisterSceneFactory(int kind, SceneFactory factory);
    static void RegisterBattleReturnFactory(BattleReturnFactory factory);  // from a world stage
    static void RegisterBattleFromWorldbossFactory(SceneFactory factory);  // from the raid
    static void RegisterWorldSceneFactory(WorldSceneFactory factory);
    static void RegisterWorldbossSceneFactory(WorldbossSceneFactory factory);
    static void RegisterReconnectSceneFactory(ReconnectSceneFactory factory);
    static void ClearSceneFactories();

    // ---- store purchases ----
    // The purchase object, made with the controller.
    InAppPurchase* getInAppPurchase() const { return purchase_.get(); }

    // ---- scenes ----
    // Records the running scene and its kind (the logo scene at start).
    void SetScene(eng::Scene* scene, int kind);
    // Builds a scene of that kind ahead of time; kind 6 builds nothing but is
    // still recorded. A scene preloaded before is released.
    void PreloadScene(int kind);
    // Stops the running scene's schedules and every action, and resumes the
    // game clock. The actions of `next`, the scene being switched to, and of
    // its children go on: a scene built ahead of time keeps what its set-up
    // started.
    void ReplaceSceneReady(const eng::Scene* next = nullptr);
    // Switches to a scene of that kind: the preloaded one when it is of that
    // kind, else a new one (a preloaded scene of another kind is released).
    void ReplaceScene(int kind);
    // Shows the scene the switch built: its music starts and it fades in
    // over the balance value "SceneTransitionTime". Nothing is shown when
    // there is no scene (kind 6, or no factory).
    void ReplaceSceneIn();
    // ReplaceScene of the preloaded kind, when one is set.
    void ReplaceSceneProloaded();
    void ReplaceSceneReconnect(int code);
    void ReplaceSceneBattle(const Share::WorldStage* stage, const Party& party, int result);
    void ReplaceSceneBattle();
    void ReplaceSceneWorld(const Share::WorldStage* stage, const Party& party);
    void ReplaceSceneWorldboss(const Party& party);

    // The running scene when the current kind is 1, 3, 4 or 5, else null.
    template <class T = MainScene>
    T* getMainScene() const {
        return dynamic_cast<T*>(getSceneOfKind(SceneType::Title));
    }
    template <class T = BattleScene>
    T* getBattleScene() const {
        return dynamic_cast<T*>(getSceneOfKind(SceneType::Battle));
    }
    template <class T = WorldScene>
    T* getWorldScene() const {
        return dynamic_cast<T*>(getSceneOfKind(SceneType::World));
    }
    template <class T = WorldBossScene>
    T* getWorldbossScene() const {
        return dynamic_cast<T*>(getSceneOfKind(SceneType::Worldboss));
    }
    // The running scene when the current kind is `kind`, else null.
    eng::Scene* getSceneOfKind(int kind) const;
    eng::Scene* getCurrentScene() const { return currentScene_; }
    int getCurrentSceneType() const { return currentSceneType_; }
    eng::Scene* getPreloadScene() const { return preloadScene_; }
    int getPreloadSceneType() const { return preloadSceneType_; }

    // Game clock speed 0 (paused) or 1.
    void SetPauseApp(bool pause);
    void SetAppState(int state) { appState_ = state; }
    int getAppState() const { return appState_; }
    // "Exit", the analytics event of the place the player leaves, the local
    // notices, then the engine ends.
    void GameExit();

    // ---- sound ----
    void PlayBGM(int index, bool loop);
    // The running scene's music: battle 1, world stage 37, looping.
    void PlayBGM();
    // The effect handle, or 0 when nothing plays.
    int PlayEffectRIndex(int index);
    int PlayEffect(int index) { return PlayEffectRIndex(index); }
    void StopEffect(int handle);
    int getPlayingBGM() const { return playingBGM_; }

    // ---- time (whole seconds on the client scale) ----
    int getCurrentClientTime() const;
    // 00:00:00 of the next day in the server's zone.
    int getNextDayClientTime() const;
    // The next 05:00:00 in the server's zone.
    int getDailyQuestResetTime() const;
    // Day of the year (0 to 365) in the server's zone.
    int getCurrentDay() const;
    // Null restores the system clock.
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // ---- random numbers ----
    // From a inclusive to b exclusive: a + value mod (b - a); a when b == a.
    int Random(int a, int b);
    // One decimal place: Random(a * 10, b * 10) / 10.
    float Random(float a, float b);
    // Mantissa between the two mantissas, unit from a's to b's, both included.
    Number RandomNumber(Number a, Number b);
    // Null restores the generator seeded at construction.
    void SetRandomGenerator(RandomGenerator generator) { randomSource_ = std::move(generator); }

    // ---- small utilities ----
    static float PercentIntToFloat(int percent);
    static float PercentIntToFloat(float percent);
    static int WorldStageIndex(int area, int stage) { return area * 10 + stage; }
    // Replaces the first "##<n>##" of the text by the value.
    static void ReplaceString(int n, std::string& text, const std::string& value);
    // Every occurrence, continuing after each inserted text; an empty `from`
    // leaves the text unchanged.
    static std::string ReplaceStringAll(std::string text, const std::string& from,
                                        const std::string& to);
    // The part after the last "/" and before the last ".".
    static std::string getFileNameFromPath(const std::string& path);
    // Swaps the display of each listed bone the armature has to its image;
    // bones it does not have are passed over.
    static void ChangeBone(eng::Armature* armature, const std::vector<Share::Bone>& bones);

    // ---- files ----
    // Writes the text (up to a zero byte) to the writable folder + path.
    static void SaveFile(const std::string& path, const std::string& text);
    // The file found through the search paths; empty when there is none.
    static std::string LoadFile(const std::string& path);
    static bool isFileExist(const std::string& path);
    static void RemoveFile(const std::string& path);
    static void CreateDirectory(const std::string& path);
    // SHA-1 of the bytes as 40 upper-case hexadecimal digits.
    static std::string CreateHash(const std::string& text);
    // The request hash: CreateHash of the text followed by the configured
    // request salt; empty, with a toast, when no salt is configured.
    static std::string Encryption(const std::string& text);

    // ---- text and balance tables ----
    static std::string GetLanguageCode();
    // The accepted codes; any other falls back to "ko".
    static std::string NormalizeLanguageCode(const std::string& code);
    // Reads the six table files (a file that does not parse leaves its
    // table empty, with a toast).
    void parseData();
    std::string getDataDialogString(const std::string& key, int index = -1);
    std::string getDataUiString(const std::string& key, int index = -1);
    std::string getDataStringValue(int table, const std::string& key);
    double getDataDoubleValue(int table, const std::string& key);
    eng::Vec2 getDataPointValue(int table, const std::string& key);
    eng::Vec2 getDataPointIndexValue(int table, const std::string& key, int index);
    // Loads the font list of the language and every bitmap font the game uses.
    void LoadFontData();
    std::string GetFontData(int i);
    size_t getFontCount() const { return fonts_.size(); }
    // Explanation texts, read per call: 0 taps, 1 masteries, 2 weapons,
    // 3 heroes, 4 world stages, 5 statues.
    std::string getDataExpText(int kind, int n);
    std::string getDataHelpUIText(int n);

    // ---- platform calls ----
    // printf-style text of at most kMaxMessageLength characters, shown as a
    // toast with a line end and written to the log. Data texts never go here
    // as formats (use FormatChecked).
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    static void
    ShowMessage(const char* format, ...);
    void OpenURL(const std::string& url);
    void OpenWebView(const std::string& url);
    void OpenZazazWeb();
    void OpenGameMarketPage();
    void ReserveLocalPush(int id, const std::string& message, int seconds);
    void RemoveLocalPush(int id);
    // Reserves the money and stamina notices (built with the game rules).
    void CalLocalPush();
    void IgawSetUserID();
    void DisconnectNativeLogin();
    bool ShowCouponUI();
    bool LoadNoticePopup();
    void ShowNoticeUI();
    bool RestorePurchase();
    void ShowAdpopcorn();
    void ShowRandomAd();
    // The event name is the dialog text "AnalyticsEventType<type>".
    void EventTracking(int type, const std::string& a, const std::string& b);
    void CheckPermission(std::function<void()> callback);

    // ---- sign-in ----
    void CheckNativeLogin(LoginCallback callback);
    void NativeLogin(LoginCallback callback);
    void NativeLoginResult(bool ok, const std::string& id, const std::string& token);
    void SetGuestID();
    bool IsGuestLogin() const;
    void SetGuestLogin(bool on);
    bool IsNativeLogin() const;
    void SaveNativeLoginData() {}
    void OpenGoogleAchieve();
    void CheckGoogleAchieve(int id);
    const std::string& getLoginID() const {
        return loginId_;
    }
    const std::string& getLoginToken() const {
        return loginToken_;
    }

    // ---- switches ----
    void SwitchBGM(bool on);
    void SwitchEM(bool on);
    void SwitchPushMoney(bool on);
    void SwitchPushStamina(bool on);
    void SwitchPushEvent(bool on);
    bool IsBGMOn() const {
        return bgmOn_;
    }
    bool IsEMOn() const {
        return emOn_;
    }
    bool IsPushMoneyOn() const {
        return pushMoneyOn_;
    }
    bool IsPushStaminaOn() const {
        return pushStaminaOn_;
    }
    bool IsPushEventOn() const {
        return pushEventOn_;
    }
    // The flag alone, as the user data carries it.
    void SetPushEventOn(bool on) {
        pushEventOn_ = on;
    }

    // ---- other settings ----
    // Whether to offer the once-a-day purchase popup (built with the game
    // rules).
    bool IsPopupPurchaseShow();
    void SetPopupPurhcase(bool on);
    bool IsGameAgreement() const;
    void SetGameAgreement(bool on);
    bool GetTutoWorldLocalSave() const;
    void SetTutoWorldLocalSave();
    bool GetTutoWorldbossLocalSave() const;
    void SetTutoWorldbossLocalSave();

    // ---- screen ----
    const eng::Size& getScreenSize() const {
        return screenSize_;
    }
    float getScaleX() const {
        return scaleX_;
    }
    float getScaleY() const {
        return scaleY_;
    }
    float getScale() const {
        return scale_;
    }

private:
    int NextRandom();
    std::time_t Now() const;
    // Releases the preloaded scene, if any.
    void DropPreload();
    void SetCurrentScene(eng::Scene* scene);
    // Keeps the scene a switch built (null: none) and shows it.
    void ShowNext(eng::Scene* scene);
    eng::Scene* BuildScene(int kind) const;
    const rapidjson::Value* FindMember(int table, const std::string& key) const;
    // Makes a bitmap-font label with empty text of each font, so that the
    // engine has them loaded before the first game screen.
    static void PreloadFonts(const std::vector<std::string>& fonts);

    rapidjson::Document tables_[DataTable::Count];
    std::vector<std::string> fonts_;

    eng::Size screenSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float scale_ = 1.0f;

    bool bgmOn_ = true;
    bool emOn_ = true;
    bool pushMoneyOn_ = true;
    bool pushStaminaOn_ = true;
    bool pushEventOn_ = true;
    int appState_ = AppState::Normal;
    int playingBGM_ = -1;

    int currentSceneType_ = SceneType::Logo;
    eng::Scene* currentScene_ = nullptr;  // retained
    int preloadSceneType_ = -1;
    eng::Scene* preloadScene_ = nullptr;  // retained
    eng::Scene* nextScene_ = nullptr;     // retained while a switch is built

    std::unique_ptr<InAppPurchase> purchase_;

    std::string loginId_;
    std::string loginToken_;
    LoginCallback loginCallback_;

    Clock clock_;
    RandomGenerator randomSource_;
    std::mt19937 generator_;

    // What was installed before the controller's own hooks, put back when
    // it goes.
    ReportSink previousReportSink_;
    struct PreviousHooks {
        TextLookup dialog;
        TextLookup ui;
        ClientClock clock;
        AnalyticsSink analytics;
        ::RandomSource random;
        AchievementUnlock unlock;
        PushEventFlagSink pushFlag;
    } previousHooks_;
};
