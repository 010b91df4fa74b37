/*
 * Keeps the app-wide state and does the app-wide jobs: scene switches, sound, server time, random
 * numbers, files, platform calls, sign-in and saved switches. Its constructor installs hooks
 * through which the game rules reach its texts, clock and random numbers; its destructor puts the
 * earlier ones back. A scene switch silences the old scene in ReplaceSceneReady, builds the new
 * one, and passes it through ShowNext to ReplaceSceneIn, which updates currentScene_ and calls the
 * director. Scenes are counted by hand: the current, next and preload slots each own one
 * reference.
 */
#include "app/document.h"

#include <algorithm>

#include <cstdarg>
#include <cstdio>
#include <utility>

#include "app/game_sharing.h"
#include "app/in_app_purchase.h"
#include "app/network.h"
#include "core/config.h"
#include "core/game_data.h"
#include "core/sha1.h"
#include "engine/armature.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "platform/static_bridge.h"

namespace {

// Lives outside the Document object, so builders can be registered before the controller exists
// and outlast it. A builder that was not registered is an empty function and is tested before it
// is called.
struct SceneRegistry {
    std::map<int, Document::SceneFactory> byKind;
    Document::BattleReturnFactory battleReturn;
    Document::SceneFactory battleFromWorldboss;
    Document::WorldSceneFactory world;
    Document::WorldbossSceneFactory worldboss;
    Document::ReconnectSceneFactory reconnect;
};

// A local static is made at the first call, so registration does not depend on the order in which
// global objects are initialised.
SceneRegistry& Registry() {
    static SceneRegistry registry;
    return registry;
}

void CallPlatform(const char* method, std::vector<plat::Arg> args = {}) {
    plat::CallStaticMethod(plat::kActivityClass, method, args);
}

eng::SettingsStore& Settings() {
    return eng::SettingsStore::Instance();
}

// Shows a finished text as a toast (its line end added, cut to the longest
// toast first).
void Toast(std::string text) {
    if (text.size() > Document::kMaxMessageLength) {
        text.resize(Document::kMaxMessageLength);
    }
    text.push_back('\n');
    CallPlatform("ShowToastMessage", {plat::Arg::Text(std::move(text))});
}

}  // namespace

Document* Document::doc = nullptr;

// Made at the first call, and made anew if called after the deletion. doc is set only once the
// constructor has returned, so nothing the constructor runs may call this: it would start a second
// Document.
Document* Document::getInstance() {
    if (doc == nullptr) {
        doc = new Document();
    }
    return doc;
}

Document::Document() : generator_(static_cast<std::mt19937::result_type>(std::time(nullptr))) {
    eng::Director& director = eng::Director::Instance();
    screenSize_ = director.getScreenSize();
    scaleX_ = screenSize_.width / 1280.0f;
    scaleY_ = screenSize_.height / 720.0f;
    // The larger factor makes the 1280 x 720 design cover the whole screen: 1920 x 1200 gives 1.5
    // and 1.667, so scale_ is 1.667.
    scale_ = scaleX_ > scaleY_ ? scaleX_ : scaleY_;

    eng::SettingsStore& settings = Settings();
    // The second argument is the value for a key that was never saved, so these switches start on.
    bgmOn_ = settings.GetBool(kKeyBGM, true);
    emOn_ = settings.GetBool(kKeyEM, true);
    pushMoneyOn_ = settings.GetBool(kKeyPushMoney, true);
    pushStaminaOn_ = settings.GetBool(kKeyPushStamina, true);

    // The writable folder alone: downloaded files win over the packaged
    // ones, which the engine always searches last.
    eng::FileUtils::Instance().SetSearchPaths({});

    for (rapidjson::Document& table : tables_) {
        // RapidJSON looks members up only in an object, and a new document is null. An empty
        // object lets a lookup made before the data is loaded simply find nothing.
        table.SetObject();
    }

    // Errors of the game state reach the player as toasts; they are logged
    // already by the report itself.
    previousReportSink_ = SetReportSink([](const std::string& message) { Toast(message); });

    // What the game rules take from the controller.
    previousHooks_.dialog = SetDialogTextSource(
        [this](const std::string& key, int index) { return getDataDialogString(key, index); });
    // These hooks keep the this pointer and so must not outlive the controller. Each setter
    // returns the hook it replaces, which is saved for the destructor.
    previousHooks_.ui = SetUiTextSource(
        [this](const std::string& key, int index) { return getDataUiString(key, index); });
    previousHooks_.clock = SetClientClock([this] { return getCurrentClientTime(); });
    previousHooks_.analytics =
        SetAnalyticsSink([this](int type, const std::string& a, const std::string& b) {
            EventTracking(type, a, b);
        });
    // The leading :: picks the free function; inside a member function a member of the same name
    // would be found first.
    previousHooks_.random = ::SetRandomSource([this](int a, int b) { return Random(a, b); });
    previousHooks_.unlock = SetAchievementUnlock([this](int id) { CheckGoogleAchieve(id); });
    // The user data carries the event-notification choice.
    previousHooks_.pushFlag = SetPushEventFlagSink([this](bool on) { SetPushEventOn(on); });

    purchase_ = std::make_unique<InAppPurchase>();
}

// Hooks are taken out first, since they call into this object; then each scene slot gives back its
// reference.
Document::~Document() {
    SetReportSink(std::move(previousReportSink_));
    SetDialogTextSource(std::move(previousHooks_.dialog));
    SetUiTextSource(std::move(previousHooks_.ui));
    SetClientClock(std::move(previousHooks_.clock));
    SetAnalyticsSink(std::move(previousHooks_.analytics));
    ::SetRandomSource(std::move(previousHooks_.random));
    SetAchievementUnlock(std::move(previousHooks_.unlock));
    SetPushEventFlagSink(std::move(previousHooks_.pushFlag));
    if (nextScene_ != nullptr) {
        nextScene_->release();
    }
    if (preloadScene_ != nullptr) {
        preloadScene_->release();
    }
    if (currentScene_ != nullptr) {
        currentScene_->release();
    }
    // A caller may have cleared the pointer already, or another instance may be in place; only
    // this object's own entry is cleared.
    if (doc == this) {
        doc = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Scene registrations and hooks

void Document::RegisterSceneFactory(int kind, SceneFactory factory) {
    Registry().byKind[kind] = std::move(factory);
}

void Document::RegisterBattleReturnFactory(BattleReturnFactory factory) {
    Registry().battleReturn = std::move(factory);
}

void Document::RegisterBattleFromWorldbossFactory(SceneFactory factory) {
    Registry().battleFromWorldboss = std::move(factory);
}

void Document::RegisterWorldSceneFactory(WorldSceneFactory factory) {
    Registry().world = std::move(factory);
}

void Document::RegisterWorldbossSceneFactory(WorldbossSceneFactory factory) {
    Registry().worldboss = std::move(factory);
}

void Document::RegisterReconnectSceneFactory(ReconnectSceneFactory factory) {
    Registry().reconnect = std::move(factory);
}

void Document::ClearSceneFactories() {
    SceneRegistry& r = Registry();
    r.byKind.clear();
    r.battleReturn = nullptr;
    r.battleFromWorldboss = nullptr;
    r.world = nullptr;
    r.worldboss = nullptr;
    r.reconnect = nullptr;
}

// ---------------------------------------------------------------------------
// Scenes

eng::Scene* Document::BuildScene(int kind) const {
    if (kind == SceneType::None) {
        return nullptr;
    }
    auto it = Registry().byKind.find(kind);
    // An empty function counts as unregistered, because calling one throws. The null result makes
    // ReplaceSceneIn leave the old scene on show.
    if (it == Registry().byKind.end() || !it->second) {
        eng::Log("Document -- no scene is registered for kind %d", kind);
        return nullptr;
    }
    // The callers take their own reference with retain before they keep the scene.
    return it->second();
}

void Document::SetCurrentScene(eng::Scene* scene) {
    if (scene == currentScene_) {
        return;
    }
    // The new scene is retained before the old one is released, in case the old one held the last
    // reference to it.
    if (scene != nullptr) {
        scene->retain();
    }
    if (currentScene_ != nullptr) {
        currentScene_->release();
    }
    currentScene_ = scene;
}

// Only records the scene and shows nothing; at launch the director is told separately to run it.
void Document::SetScene(eng::Scene* scene, int kind) {
    SetCurrentScene(scene);
    currentSceneType_ = kind;
}

void Document::DropPreload() {
    if (preloadScene_ != nullptr) {
        eng::Scene* scene = preloadScene_;
        // The slot is emptied before the release, so code run by the scene's destructor does not
        // find a pointer to a dying scene.
        preloadScene_ = nullptr;
        scene->release();
    }
    // ReplaceSceneProloaded reads -1 as nothing preloaded.
    preloadSceneType_ = -1;
}

// The earlier preload goes first, so that its reference does not keep it in memory while the new
// scene is built.
void Document::PreloadScene(int kind) {
    DropPreload();
    eng::Scene* scene = BuildScene(kind);
    if (scene != nullptr) {
        scene->retain();
    }
    // A scene that preloads another while it is built loses to this call.
    DropPreload();
    preloadScene_ = scene;
    // The kind is kept even when the build gave null. ReplaceSceneProloaded then still goes to
    // that kind, and ReplaceScene builds it afresh.
    preloadSceneType_ = kind;
}

// The old scene stays on screen through the fade, so its callbacks and actions are stopped here,
// or they could start a second switch. The actions of next are spared because a preloaded scene
// may have set them up already.
void Document::ReplaceSceneReady(const eng::Scene* next) {
    if (currentScene_ != nullptr) {
        currentScene_->unscheduleAllCallbacks();
    }
    eng::Director::Instance().stopAllActionsExcept(next);
    // A switch made while paused would otherwise run with a time scale of 0.
    SetPauseApp(false);
}

void Document::ReplaceScene(int kind) {
    bool usePreload = preloadScene_ != nullptr && preloadSceneType_ == kind;
    ReplaceSceneReady(usePreload ? preloadScene_ : nullptr);
    // Set before BuildScene, so a scene being created already sees its own kind. currentScene_ is
    // still the old scene until ReplaceSceneIn.
    currentSceneType_ = kind;
    if (usePreload) {
        // Taken out of the slot now, so that a preload the new scene makes
        // while it is shown (the logo preloads the title) stays.
        eng::Scene* preloaded = preloadScene_;
        preloadScene_ = nullptr;
        preloadSceneType_ = -1;
        ShowNext(preloaded);
        // This is the preload slot's reference. It is given up only after ShowNext has taken its
        // own, so the count cannot reach zero in between.
        preloaded->release();
        return;
    }
    // A preload of another kind is of no use to this switch and is released before the new scene
    // is built.
    DropPreload();
    ShowNext(BuildScene(kind));
}

// Takes one reference for the waiting slot, giving up the one held by a scene still waiting there,
// and switches at once. A null scene empties the slot and nothing is shown.
void Document::ShowNext(eng::Scene* scene) {
    if (scene != nullptr) {
        scene->retain();
    }
    if (nextScene_ != nullptr) {
        nextScene_->release();
    }
    nextScene_ = scene;
    ReplaceSceneIn();
}

void Document::ReplaceSceneIn() {
    eng::Scene* next = nextScene_;
    // Emptied before the switch, so that a ShowNext called from inside it does not release this
    // scene a second time.
    nextScene_ = nullptr;
    if (next == nullptr) {
        return;
    }
    SetCurrentScene(next);
    // The track is chosen by currentSceneType_, which the ReplaceScene methods set before they
    // come here.
    PlayBGM();
    float fade = static_cast<float>(getDataDoubleValue(DataTable::Level, "SceneTransitionTime"));
    eng::Director::Instance().replaceScene(next, fade);
    next->release();  // the switch's reference; the director and the controller keep theirs
}

void Document::ReplaceSceneProloaded() {
    if (preloadSceneType_ != -1) {
        ReplaceScene(preloadSceneType_);
    }
}

namespace {

// Lets the switch methods log and yield null in a single expression; ShowNext then gets no scene
// and the old one stays.
eng::Scene* Unregistered(const char* what) {
    eng::Log("Document -- no %s scene is registered", what);
    return nullptr;
}

}  // namespace

void Document::ReplaceSceneReconnect(int code) {
    ReplaceSceneReady();
    // Requests of the scene being left would only fail again; the one in
    // flight still gets its answer decoded.
    if (Network::net != nullptr) {
        Network::net->ClearQueue();
    }
    DropPreload();
    currentSceneType_ = SceneType::Reconnect;
    const SceneRegistry& r = Registry();
    ShowNext(r.reconnect ? r.reconnect(code) : Unregistered("reconnect"));
}

// The stage and the party may belong to the scene being left. They stay readable while the builder
// runs, because currentScene_ keeps its reference until ReplaceSceneIn.
void Document::ReplaceSceneBattle(const Share::WorldStage* stage, const Party& party, int result) {
    ReplaceSceneReady();
    DropPreload();
    currentSceneType_ = SceneType::Battle;
    const SceneRegistry& r = Registry();
    ShowNext(r.battleReturn ? r.battleReturn(stage, party, result)
                            : Unregistered("battle (return from a world stage)"));
}

// Without arguments this is the way back from the raid, with a builder of its own; the ordinary
// entry is ReplaceScene with the battle kind.
void Document::ReplaceSceneBattle() {
    ReplaceSceneReady();
    DropPreload();
    currentSceneType_ = SceneType::Battle;
    const SceneRegistry& r = Registry();
    ShowNext(r.battleFromWorldboss ? r.battleFromWorldboss()
                                   : Unregistered("battle (return from the raid)"));
}

void Document::ReplaceSceneWorld(const Share::WorldStage* stage, const Party& party) {
    ReplaceSceneReady();
    DropPreload();
    currentSceneType_ = SceneType::World;
    const SceneRegistry& r = Registry();
    ShowNext(r.world ? r.world(stage, party) : Unregistered("world-stage"));
}

void Document::ReplaceSceneWorldboss(const Party& party) {
    ReplaceSceneReady();
    DropPreload();
    currentSceneType_ = SceneType::Worldboss;
    const SceneRegistry& r = Registry();
    ShowNext(r.worldboss ? r.worldboss(party) : Unregistered("world-boss"));
}

// A borrowed pointer, null when another kind is current. A caller that keeps it across a scene
// switch must retain it.
eng::Scene* Document::getSceneOfKind(int kind) const {
    return currentSceneType_ == kind ? currentScene_ : nullptr;
}

// Stops scaled time only, not the main loop. ReplaceSceneReady undoes it at each scene switch.
void Document::SetPauseApp(bool pause) {
    eng::Director::Instance().setTimeScale(pause ? 0.0f : 1.0f);
}

void Document::GameExit() {
    CallPlatform("Exit");
    GameData* gd = GameData::getInstance();
    if (currentSceneType_ == SceneType::Battle) {
        // Without an account, as before the user data is read, the event reports stage 0.
        int stage = gd->resourceData.account ? gd->resourceData.account->progress_stage : 0;
        EventTracking(5, "BATTLE", std::to_string(stage));
    } else if (currentSceneType_ == SceneType::World) {
        EventTracking(5, "WORLD", std::to_string(gd->updateUserData.lastWorldStage));
    }
    // The reminders are worked out from the live game state, so they are booked before the
    // director ends.
    CalLocalPush();
    eng::Director::Instance().end();
}

// ---------------------------------------------------------------------------
// Sound

void Document::PlayBGM(int index, bool loop) {
    // Asking for the track already playing does nothing, so it does not start over when a scene
    // follows another of its kind. Index 0 stands for no track.
    if (!bgmOn_ || index <= 0 || index == playingBGM_) {
        return;
    }
    const Share::Sound* sound = GameData::getInstance()->getSoundData(index);
    if (sound == nullptr) {
        ShowMessage("Sound Not Found - index : %d", index);
        return;
    }
    eng::AudioEngine::Instance().PlayBackgroundMusic(sound->file, loop);
    // Set only after a successful lookup, so a missing sound can be asked for again.
    playingBGM_ = index;
}

// Kinds other than these two ask for no track, and the music already playing goes on.
void Document::PlayBGM() {
    if (currentSceneType_ == SceneType::Battle) {
        PlayBGM(1, true);
    } else if (currentSceneType_ == SceneType::World) {
        PlayBGM(37, true);
    }
}

// Returns the handle that StopEffect takes, or 0 when nothing was played.
int Document::PlayEffectRIndex(int index) {
    if (!emOn_) {
        return 0;
    }
    const Share::Sound* sound = GameData::getInstance()->getSoundData(index);
    if (sound == nullptr) {
        ShowMessage("Sound Not Found - index : %d", index);
        return 0;
    }
    return eng::AudioEngine::Instance().PlayEffect(sound->file, 1.0f, 0.0f, 1.0f);
}

void Document::StopEffect(int handle) {
    // With effects off there is nothing to stop: SwitchEM has already stopped them and
    // PlayEffectRIndex starts no new ones.
    if (emOn_) {
        eng::AudioEngine::Instance().StopEffect(handle);
    }
}

// ---------------------------------------------------------------------------
// Time

namespace {

// The broken-down time of the game server's zone (UTC + 8 hours), with every
// field normalised, so that its hour, day and day of the year are the
// server's own.
std::tm ServerTime(std::time_t utc) {
    std::tm tm{};
    gmtime_r(&utc, &tm);
    // The hour may pass 23 here, and timegm carries it over: 20:00 UTC on 31 December becomes hour
    // 28, then 04:00 on 1 January. The second gmtime_r also brings the weekday and day of the year
    // in line.
    tm.tm_hour += 8;
    std::time_t shifted = timegm(&tm);
    gmtime_r(&shifted, &tm);
    return tm;
}

// The client scale: the server's wall time read by the local-time
// conversion.
int ToClientSeconds(std::tm tm) {
    // No summer time, so a device zone that has it does not move the scale by an hour. The result
    // depends on the device's zone, so compare it only with other client times, not with a UTC
    // time. mktime also carries fields that are out of range.
    tm.tm_isdst = 0;
    return static_cast<int>(std::mktime(&tm));
}

}  // namespace

std::time_t Document::Now() const {
    // A clock set on the controller replaces the system time for each of the time methods below.
    return clock_ ? clock_() : std::time(nullptr);
}

int Document::getCurrentClientTime() const {
    return ToClientSeconds(ServerTime(Now()));
}

int Document::getNextDayClientTime() const {
    std::tm tm = ServerTime(Now());
    // May go past the end of the month; ToClientSeconds carries it, so 32 January becomes 1
    // February. The result is the server's next midnight.
    tm.tm_mday += 1;
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    return ToClientSeconds(tm);
}

int Document::getDailyQuestResetTime() const {
    std::tm tm = ServerTime(Now());
    // The reset is at 05:00 server time. At 04:59 the next one is today at 05:00; from 05:00 on it
    // is tomorrow's.
    if (tm.tm_hour > 4) {
        tm.tm_mday += 1;
    }
    tm.tm_hour = 5;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    return ToClientSeconds(tm);
}

int Document::getCurrentDay() const {
    // Counts from 0 on 1 January up to 365, so it never equals the -1 that the purchase popup
    // stores for no day.
    return ServerTime(Now()).tm_yday;
}

// ---------------------------------------------------------------------------
// Random numbers and utilities

int Document::NextRandom() {
    if (randomSource_) {
        int value = randomSource_();
        // A negative value from a replaced source becomes 0, since Random needs a value of 0 or
        // more for its range to hold.
        return value < 0 ? 0 : value;
    }
    // The generator gives 32 bits; dropping one leaves 0 to 2147483647, which fits a non-negative
    // int.
    return static_cast<int>(generator_() >> 1);
}

int Document::Random(int a, int b) {
    // Taken in 64 bits because b - a can overflow an int. The upper end is left out: Random(1, 4)
    // has range 3, and a drawn 5 gives 1 + 5 % 3 = 3. Equal ends return a, as a remainder by zero
    // is undefined.
    long long range = static_cast<long long>(b) - a;
    if (range == 0) {
        return a;
    }
    // With b below a the remainder keeps the sign of the value (C++), so the
    // result runs from a up to a + (a - b) - 1; the drop-money rule relies on
    // that arithmetic.
    return static_cast<int>(a + NextRandom() % range);
}

float Document::Random(float a, float b) {
    // Works in tenths, again without the upper end: 0.5 and 1.5 become 5 and 15, and the result
    // runs from 0.5 to 1.4. Digits past the first decimal are cut off.
    return static_cast<float>(Random(static_cast<int>(a * 10), static_cast<int>(b * 10))) / 10.0f;
}

// Mantissa and unit are drawn separately. The mantissas are put in order first, so either argument
// may hold the larger one.
Number Document::RandomNumber(Number a, Number b) {
    int low = a.mantissa < b.mantissa ? a.mantissa : b.mantissa;
    int high = a.mantissa < b.mantissa ? b.mantissa : a.mantissa;
    int mantissa = Random(low, high);
    // The added 1 makes b's unit reachable: units 2 and 3 call Random(2, 4), which gives 2 or 3.
    int unit = Random(a.unit, b.unit + 1);
    return Number(mantissa, unit);
}

// Turns a bonus in percent into a factor: 25 gives 1.25, and -100 gives 0.
float Document::PercentIntToFloat(int percent) {
    return 1.0f + static_cast<float>(percent) / 100.0f;
}

float Document::PercentIntToFloat(float percent) {
    return 1.0f + percent / 100.0f;
}

// Fills the first marker of that number only: n = 1 looks for ##1##. A text without the marker
// stays as it is.
void Document::ReplaceString(int n, std::string& text, const std::string& value) {
    std::string marker = "##" + std::to_string(n) + "##";
    size_t at = text.find(marker);
    if (at != std::string::npos) {
        text.replace(at, marker.size(), value);
    }
}

std::string Document::ReplaceStringAll(std::string text, const std::string& from,
                                       const std::string& to) {
    // An empty search text is found at every position, and the loop would not end.
    if (from.empty()) {
        return text;
    }
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // The search goes on behind the inserted text, so a replacement that contains the searched
        // text is not replaced again: a to aa turns aba into aabaa.
        at += to.size();
    }
    return text;
}

std::string Document::getFileNameFromPath(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    // A dot inside a folder name is no file extension: ui.v2/icon gives icon. Only the last
    // extension is removed, so a/b.tar.gz gives b.tar.
    if (dot == std::string::npos || dot < start) {
        return path.substr(start);
    }
    return path.substr(start, dot - start);
}

void Document::ChangeBone(eng::Armature* armature, const std::vector<Share::Bone>& bones) {
    if (armature == nullptr) {
        return;
    }
    for (const Share::Bone& entry : bones) {
        eng::Bone* bone = armature->getBone(entry.name);
        // Names the armature does not have are skipped, so one list can serve armatures with
        // different bones.
        if (bone != nullptr) {
            bone->changeDisplayImage(entry.image);
        }
    }
}

// ---------------------------------------------------------------------------
// Files

void Document::SaveFile(const std::string& path, const std::string& text) {
    std::string bytes(text.c_str());  // up to a zero byte, as a C text
    eng::FileUtils& files = eng::FileUtils::Instance();
    // Written below the writable folder, which LoadFile searches before the packaged files, so a
    // saved file hides a packaged one of the same name.
    files.WriteStringToFile(files.GetWritablePath() + path, bytes);
}

// A missing file and an empty one both give an empty text; use isFileExist where the difference
// matters.
std::string Document::LoadFile(const std::string& path) {
    eng::FileUtils& files = eng::FileUtils::Instance();
    std::string full = files.FullPathForFilename(path);
    if (full.empty()) {
        return std::string();
    }
    return files.GetStringFromFile(full);
}

bool Document::isFileExist(const std::string& path) {
    std::string full = eng::FileUtils::Instance().FullPathForFilename(path);
    if (full.empty()) {
        return false;
    }
    // A name that resolves still counts as absent unless the file can be opened for reading.
    FILE* file = std::fopen(full.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

void Document::RemoveFile(const std::string& path) {
    if (!eng::FileUtils::Instance().RemoveFile(path)) {
        ShowMessage("Remove File Error - %s", path.c_str());
    }
}

void Document::CreateDirectory(const std::string& path) {
    eng::FileUtils::Instance().CreateDirectory(path);
}

// Makes a one-way SHA-1 digest of the text followed by the salt; there is no way back to the text.
// Without a configured salt the result is empty and a toast tells why.
std::string Document::Encryption(const std::string& text) {
    const std::string& salt = Config::RequestHashSalt();
    if (salt.empty()) {
        ShowMessage("ERROR-- the request salt is not configured");
        return std::string();
    }
    return CreateHash(text + salt);
}

std::string Document::CreateHash(const std::string& text) {
    std::string hash = SHA1Hex(text);
    // An empty result means that hashing failed, since a SHA-1 digest in hex always has 40
    // characters.
    if (hash.empty()) {
        ShowMessage("ERROR-- could not compute message digest\n");
    }
    return hash;
}

// ---------------------------------------------------------------------------
// Platform calls

void Document::ShowMessage(const char* format, ...) {
    // The format follows printf, so a std::string must be passed as c_str(). Longer messages are
    // cut to the buffer by vsnprintf.
    char buffer[kMaxMessageLength + 1];
    va_list args;
    va_start(args, format);
    int size = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A negative size is a formatting error, after which the buffer's content cannot be relied on.
    if (size < 0) {
        buffer[0] = '\0';
    }
    std::string text(buffer);
    eng::LogText(text);
    Toast(std::move(text));
}

void Document::OpenURL(const std::string& url) {
    CallPlatform("OpenURL", {plat::Arg::Text(url)});
    // External falls under the background time limit, so a long stay in the browser restarts the
    // game; the WebView state set by OpenWebView does not.
    SetAppState(AppState::External);
}

void Document::OpenWebView(const std::string& url) {
    CallPlatform("OpenWebView", {plat::Arg::Text(url)});
    SetAppState(AppState::WebView);
}

void Document::OpenZazazWeb() {
    CallPlatform("OpenRidar");
    SetAppState(AppState::External);
}

void Document::OpenGameMarketPage() {
    OpenURL(std::string("market://details?id=") + kStoreAppId);
}

// The time is a delay in seconds from now, not a client time. RemoveLocalPush takes the same id to
// cancel the reminder.
void Document::ReserveLocalPush(int id, const std::string& message, int seconds) {
    eng::Log("ReserverLocalPush : index(%d),msg(%s),time(%d)", id, message.c_str(), seconds);
    CallPlatform("SetLocalPush",
                 {plat::Arg::Int(id), plat::Arg::Text(message), plat::Arg::Int(seconds)});
    eng::Log("ReserverLocalPush End");
}

void Document::RemoveLocalPush(int id) {
    CallPlatform("RemoveLocalPush", {plat::Arg::Int(id)});
}

void Document::IgawSetUserID() {
    CallPlatform("IgawSetUserID",
                 {plat::Arg::Text(std::to_string(GameData::getInstance()->getUserUUID()))});
}

void Document::DisconnectNativeLogin() {
    CallPlatform("DisconnectGoogleLogin");
}

bool Document::ShowCouponUI() {
    CallPlatform("ShowCoupon");
    SetAppState(AppState::Coupon);
    // Tells only that the request was sent: CallPlatform drops the platform's result. The same
    // holds for the other calls here that return true.
    return true;
}

bool Document::LoadNoticePopup() {
    CallPlatform("LoadNoticePopup");
    return true;
}

void Document::ShowNoticeUI() {
    CallPlatform("ShowNoticePopup");
}

bool Document::RestorePurchase() {
    CallPlatform("RestoreInappItems");
    return true;
}

void Document::ShowAdpopcorn() {
    SetAppState(AppState::OfferWall);
    CallPlatform("ShowAdpopcorn");
}

void Document::ShowRandomAd() {
    SetAppState(AppState::RandomAd);
    CallPlatform("ShowRandomAd");
}

void Document::EventTracking(int type, const std::string& a, const std::string& b) {
    // The type is an index into the AnalyticsEventType texts, so those texts set the event name
    // the platform receives.
    std::string name = getDataDialogString("AnalyticsEventType", type);
    CallPlatform("EventTracking", {plat::Arg::Text(name), plat::Arg::Text(a), plat::Arg::Text(b)});
}

void Document::CheckPermission(std::function<void()> callback) {
    CallPlatform("InitPermission");
    if (callback) {
        callback();
    }
}

// ---------------------------------------------------------------------------
// Sign-in

void Document::CheckNativeLogin(LoginCallback callback) {
    // Kept even when the answer is already known. With an id at hand the callback runs before this
    // method returns; otherwise it waits for NativeLoginResult.
    loginCallback_ = std::move(callback);
    if (!loginId_.empty()) {
        // A copy runs, because the callback may store another one in loginCallback_ meanwhile.
        LoginCallback call = loginCallback_;
        if (call) {
            call(true, loginId_, loginToken_);
        }
        return;
    }
    CallPlatform("CheckGooglePlusLogin");
}

void Document::NativeLogin(LoginCallback callback) {
    loginCallback_ = std::move(callback);
    // The sign-in screen sends the app to the background; this state keeps a long sign-in from
    // counting as an absence that restarts the game.
    SetAppState(AppState::SignIn);
    CallPlatform("GooglePlusLogin");
}

void Document::NativeLoginResult(bool ok, const std::string& id, const std::string& token) {
    // Stored whatever ok says. If the id is empty, the next CheckNativeLogin asks the platform
    // again.
    loginId_ = id;
    loginToken_ = token;
    // A copy: the callback may keep a new one while it runs.
    LoginCallback call = loginCallback_;
    if (call) {
        call(ok, id, token);
    }
}

void Document::SetGuestID() {
    plat::CallResult result =
        plat::CallStaticMethod(plat::kActivityClass, "GetDeviceID", {}, plat::ResultType::Text);
    if (result.found) {
        // The device's id takes the place of a login id, so a later CheckNativeLogin succeeds at
        // once with it. When the platform method is not found, the old id stays.
        loginId_ = result.text;
    }
}

bool Document::IsGuestLogin() const {
    return Settings().GetBool(kKeyGuestLogin, false);
}

void Document::SetGuestLogin(bool on) {
    Settings().SetBool(kKeyGuestLogin, on);
}

bool Document::IsNativeLogin() const {
    // Asks the game service itself, since loginId_ may hold a guest's device id.
    return GameSharing::IsGPGAvailable();
}

void Document::OpenGoogleAchieve() {
    if (GameSharing::IsGPGAvailable()) {
        SetAppState(AppState::Achievements);
        GameSharing::ShowAchievementsUI();
    }
}

// Reached from the game rules through the achievement hook; without the game service the unlock is
// dropped.
void Document::CheckGoogleAchieve(int id) {
    if (GameSharing::IsGPGAvailable()) {
        GameSharing::UnlockAchivement(id);
    }
}

// ---------------------------------------------------------------------------
// Switches

void Document::SwitchBGM(bool on) {
    // Set before PlayBGM is called below, which returns at once while this is off.
    bgmOn_ = on;
    Settings().SetBool(kKeyBGM, on);
    if (on) {
        PlayBGM();
    } else {
        // Forgets the track, or PlayBGM would take it for still playing once music is switched on
        // again.
        playingBGM_ = 0;
        eng::AudioEngine::Instance().StopBackgroundMusic();
    }
}

void Document::SwitchEM(bool on) {
    emOn_ = on;
    Settings().SetBool(kKeyEM, on);
    if (!on) {
        eng::AudioEngine::Instance().StopAllEffects();
    }
}

void Document::SwitchPushMoney(bool on) {
    // Takes effect at the next CalLocalPush; a reminder already booked stays until then.
    pushMoneyOn_ = on;
    Settings().SetBool(kKeyPushMoney, on);
}

void Document::SwitchPushStamina(bool on) {
    pushStaminaOn_ = on;
    Settings().SetBool(kKeyPushStamina, on);
}

void Document::SwitchPushEvent(bool on) {
    pushEventOn_ = on;
    auto payload = std::make_unique<HttpPayload>();
    payload->flags.push_back(on);
    // Sent without a callback and for no particular scene. This choice is not written to the local
    // settings; it comes back with the user data through the push-flag hook.
    Network::getInstance()->AddQueue(ServerAction::Event_Push_OnOff, std::move(payload), nullptr,
                                     -1);
    CallPlatform("SetClientPushEnable", {plat::Arg::Flag(on)});
}

// ---------------------------------------------------------------------------
// Other settings

void Document::SetPopupPurhcase(bool on) {
    // Stores the server's day of the year to hide the offer for the rest of that day; -1 matches
    // no day and shows it again.
    Settings().SetInt(kKeyPopupPurchase, on ? getCurrentDay() : -1);
}

bool Document::IsPopupPurchaseShow() {
    GameData* data = GameData::getInstance();
    const Resource::Account* account = data->resourceData.account.get();
    if (account == nullptr || !data->isTotorialEnd()) {
        return false;
    }
    const std::string& offer = data->levelData.popup_pid;
    // There is an offer only when the level data names one and the account does not already carry
    // the same id.
    if (offer.empty() || offer == account->popup_pid) {
        return false;
    }
    return Settings().GetInt(kKeyPopupPurchase, -1) != getCurrentDay();
}

// Books the two reminders for a player who is away: money store full and stamina full. It runs
// when the app is left or closed, and needs loaded user data.
void Document::CalLocalPush() {
    GameData* data = GameData::getInstance();
    if (!data->isUserDataLoaded) {
        return;
    }
    eng::Log("Cal Local Push Start");
    // Both are cancelled first, so that repeated calls leave no outdated reminder, even when a
    // switch is now off.
    RemoveLocalPush(kLocalPushMoney);
    RemoveLocalPush(kLocalPushStamina);

    const Share::Stage* stage = data->getCurrentStage();
    if (pushMoneyOn_ && data->IsMoneyAdd() && stage != nullptr) {
        Number missing = data->getMoneyCapacity(0) - data->getMoney();
        Number dps = data->statData.totalDps;
        if (!dps.IsMinus()) {
            // Time to bring down one monster plus the wait for the next: a share of 3 and an
            // interval of 0.5 make 3.5 seconds.
            float secondsPerKill =
                stage->hp.CalFloatShare(dps) +
                static_cast<float>(getDataDoubleValue(0, "Monster_Spawn_Interval"));
            // A boss that outlasts its time limit is not beaten and drops nothing, so there is no
            // filling time to work out.
            bool tooSlowForBoss = stage->is_boss && secondsPerKill > data->statData.bossClearTime;
            if (!tooSlowForBoss) {
                // The added 1 covers the last, partly needed kill once the fraction is cut: a
                // share of 4.2 becomes 5.2, then 5 kills. At 3.5 seconds each that is 17.5, booked
                // as 17 seconds.
                float kills = missing.CalFloatShare(stage->drop_money) + 1.0f;
                // Held to the int range: a huge share would be undefined as an int.
                double total =
                    static_cast<double>(secondsPerKill) *
                    static_cast<double>(static_cast<long long>(std::min(kills, 2147483647.0f)));
                // Limited again after the multiplication, as a kill count within range can still
                // give a product beyond it.
                int seconds = total >= 2147483647.0 ? 2147483647 : static_cast<int>(total);
                eng::Log("Money Push Time : %d", seconds);
                if (seconds > 0) {
                    ReserveLocalPush(kLocalPushMoney,
                                     getDataDialogString("LocalPush_Money_Message"), seconds);
                }
            }
        }
    }

    if (pushStaminaOn_) {
        int stamina = 0;
        int toNext = 0;
        data->getStamina(stamina, toNext);
        if (stamina <= 99) {
            // Counts to the 100th point: toNext for the coming point and 360 seconds for each one
            // after it, 35640 being 99 * 360. With 40 points and 100 seconds to the next, 100 +
            // 35640 - 14400 = 21340 seconds, which is 100 plus 59 * 360.
            int seconds = toNext + 35640 - 360 * stamina;
            eng::Log("Stamina Push Time : %d", seconds);
            if (seconds > 0) {
                ReserveLocalPush(kLocalPushStamina,
                                 getDataDialogString("LocalPush_Stamina_Message"), seconds);
            }
        }
    }
    eng::Log("Cal Local Push End");
}

bool Document::IsGameAgreement() const {
    return Settings().GetBool(kKeyGameAgreement, false);
}

void Document::SetGameAgreement(bool on) {
    Settings().SetBool(kKeyGameAgreement, on);
}

// Kept in the device's settings, so it does not follow the player to another device. The setter
// takes no value: the mark is only ever set.
bool Document::GetTutoWorldLocalSave() const {
    return Settings().GetBool(kKeyTutoWorld, false);
}

void Document::SetTutoWorldLocalSave() {
    Settings().SetBool(kKeyTutoWorld, true);
}

bool Document::GetTutoWorldbossLocalSave() const {
    return Settings().GetBool(kKeyTutoWorldboss, false);
}

void Document::SetTutoWorldbossLocalSave() {
    Settings().SetBool(kKeyTutoWorldboss, true);
}
