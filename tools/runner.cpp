/*
 * Plays one session of the game on the desktop from the given options and reports it as
 * time-stamped lines. Run prepares the steps, time zone, folders, scripted platform answers and
 * observers, then launches the app and calls Watch between frames until it returns true. Watch
 * answers popups and taps through the title; once the title gives way to the prologue or a battle,
 * it hands over to RunSteps, which polls one step at a time. The exit code starts as failed and
 * changes only when the steps run out or no play time is wanted, so every other way out counts as
 * a failure.
 */
#include "tools/runner.h"

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <ostream>
#include <sstream>
#include <thread>
#include <utility>

#include <rapidjson/document.h>

#include "app/app_delegate.h"
#include "app/document.h"
#include "app/main_scene.h"
#include "app/network.h"
#include "core/config.h"
#include "core/data_manager.h"
#include "core/game_data.h"
#include "core/share_records.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/http_client.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"
#include "engine/widgets.h"
#include "platform/desktop_platform.h"
#include "platform/static_bridge.h"
#include "tools/runner_steps.h"

namespace runner {
namespace {

// The zone the game's clock and the stand-in server's clock are both read
// in; the two must agree for every server time to mean the same moment.
constexpr const char* kTimeZone = "UTC";

// Frames between two gestures of the player (half a second).
constexpr uint64_t kGestureFrames = 15;

// The toast of a layout that lacks a widget the game looks for.
constexpr const char* kChildNotFoundToast = "UI -- Child Not Found";

// The prologue is not in this list although Watch counts it as entering play, so IdleFrame still
// treats its frames as idle.
bool IsPlayScene(int kind) {
    return kind == SceneType::Battle || kind == SceneType::World || kind == SceneType::Worldboss;
}

// Whether the action of that name is sent with a hash.
bool IsHashed(const std::string& name) {
    // Without a network object there is nobody to ask, and the request line then goes without the
    // word "hashed".
    if (Network::net == nullptr) {
        return false;
    }
    // Looked up among the numbers, so that no unknown name is reported.
    for (int action = 1; action <= ServerAction::Get_Ranker_Yesterday; ++action) {
        if (Network::actionToString(action) == name) {
            return Network::net->IsHashedAction(action);
        }
    }
    return false;
}

// Network-error popups the player answers with OK in one session.
constexpr int kMaxRetries = 5;

const char* SceneName(int kind) {
    switch (kind) {
        case SceneType::Logo:
            return "logo";
        case SceneType::Title:
            return "title";
        case SceneType::Prologue:
            return "prologue";
        case SceneType::Battle:
            return "battle";
        case SceneType::World:
            return "world stage";
        case SceneType::Worldboss:
            return "world boss";
        case SceneType::Reconnect:
            return "reconnect";
        // Also covers the -1 that sceneKind_ starts with.
        default:
            return "none";
    }
}

const char* TitleStepName(MainScene::State state) {
    switch (state) {
        case MainScene::State::VersionCheck:
            return "version check and downloads";
        case MainScene::State::Login:
            return "login";
        case MainScene::State::UserData:
            return "user data";
        case MainScene::State::EventData:
            return "event data";
        case MainScene::State::ShowNotice:
            return "notice";
        case MainScene::State::Preload:
            return "preload";
        case MainScene::State::NextScene:
            return "leave for the next scene";
        case MainScene::State::CheckNativeLogin:
            return "platform sign-in check";
        case MainScene::State::NativeLogin:
            return "platform sign-in";
        case MainScene::State::WaitNotice:
            return "wait for the notice data";
        case MainScene::State::WaitRestore:
            return "wait for restored purchases";
        case MainScene::State::Nothing:
            return "nothing";
        case MainScene::State::Agreement:
            return "terms agreement";
        case MainScene::State::Permission:
            return "permissions";
        case MainScene::State::GuestCheck:
            return "guest check";
        case MainScene::State::ShowLoginButtons:
            return "sign-in buttons";
        case MainScene::State::None:
            return "none";
    }
    // The switch has no default, so a compiler can warn about a state left out; only a value
    // outside the enumerators gets here.
    return "?";
}

// "12,345"
std::string Grouped(size_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits still to come, itself included, are a
        // multiple of three. For 12345 that is i = 2, as 5 - 2 = 3, giving "12,345"; i > 0 keeps
        // 123 from becoming ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out.push_back(',');
        }
        out.push_back(digits[i]);
    }
    return out;
}

// Every widget of that name under the node that is shown, in tree order.
void FindAllShown(eng::Node* node, const std::string& name, std::vector<eng::Widget*>* out) {
    if (node == nullptr) {
        return;
    }
    for (eng::Node* child : node->getChildren()) {
        eng::Widget* widget = dynamic_cast<eng::Widget*>(child);
        if (widget != nullptr && widget->getName() == name && widget->isShownInTree()) {
            out->push_back(widget);
        }
        // The search goes on below every child, whether or not it is a widget or matched itself,
        // so a match can contain further matches. A parent is listed before its descendants.
        FindAllShown(child, name, out);
    }
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    // compare() clamps the length to the text, so a text shorter than the prefix is just unequal
    // and needs no length test.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The state of one run, meant for a single call of Run. The observers it installs capture this
// object, so it must stay alive until Run has put the earlier ones back.
class Session : public StepSession {
public:
    Session(const Options& options, std::ostream& out) : options_(options), out_(out) {}

    int Run();

    void Line(const std::string& text) override;
    const Options& options() const override { return options_; }
    double PlaySeconds() const override;

private:
    // Past the title: the steps in turn; true ends the session.
    bool RunSteps();
    // A frame in which only the network has something to do.
    bool IdleFrame() const;
    std::string Running() const;
    void StepLine(MainScene::State state);
    void OnExchange(const eng::HttpExchange& exchange, const eng::HttpResponse& response);
    void OnLog(const std::string& line);
    // Everything the runner checks between frames; true ends the session.
    bool Watch();
    void WatchPlatform();
    void ActAsPlayer(eng::Scene* running, MainScene* title);
    void PrintPlayer();

    // Held by reference, as is the stream: both must outlive the session.
    const Options& options_;
    std::ostream& out_;
    plat::DesktopPlatform platform_;
    std::chrono::steady_clock::time_point start_;
    // Run replaces this before the first frame, and RunSteps may extend it when it adds the
    // tutorial.
    double timeoutSeconds_ = kTimeoutBaseSeconds;
    // Runs parallel to steps_: the same index is the same step, so an insertion must be made in
    // both.
    std::vector<std::string> stepNames_;
    std::vector<std::unique_ptr<Step>> steps_;  // null: not built yet
    size_t stepIndex_ = 0;
    bool tutorialChecked_ = false;
    // Set once and never cleared; from then on Watch runs the steps instead of the title handling.
    bool playReached_ = false;
    bool childNotFound_ = false;
    int sceneKind_ = -1;
    // Used only to compare addresses, to tell whether this title already has the state observer.
    const MainScene* observedTitle_ = nullptr;
    // How many of the recorded platform calls have been reported so far.
    size_t platformCalls_ = 0;
    uint64_t lastActionFrame_ = 0;
    const eng::Widget* shown_ = nullptr;  // the popup last reported
    uint64_t shownFrame_ = 0;
    const eng::Widget* confirmed_ = nullptr;  // the popup last answered
    int retries_ = 0;                         // network-error popups answered
    bool finished_ = false;
    int exit_ = kFailed;
};

void Session::Line(const std::string& text) {
    char stamp[32];
    // The stamp is game time, frames multiplied by the frame interval, not time on the wall. In a
    // fast session it therefore runs ahead of or behind the time-out, which Watch measures with a
    // steady clock.
    std::snprintf(stamp, sizeof stamp, "[%6.2fs] ",
                  eng::Director::Instance().getFrameCount() *
                      static_cast<double>(AppDelegate::kFrameInterval));
    out_ << stamp << text << "\n" << std::flush;
}

void Session::StepLine(MainScene::State state) {
    Line("title: step " + std::to_string(static_cast<int>(state)) + " (" + TitleStepName(state) +
         ")");
}

// Puts one exchange on one line. A post of 1234 bytes tagged X, not hashed, answered with status
// 200 and the 12-byte body {"result":0}, reads "request  X (1,234 bytes) -> HTTP 200, result 0, 12
// bytes".
void Session::OnExchange(const eng::HttpExchange& exchange, const eng::HttpResponse& response) {
    std::ostringstream line;
    if (exchange.method == eng::HttpMethod::Post) {
        line << "request  " << exchange.tag << " (" << (IsHashed(exchange.tag) ? "hashed, " : "")
             << Grouped(exchange.sent_bytes) << " bytes) -> ";
    } else {
        line << "download " << exchange.tag << " -> ";
    }
    // A status of 0 is left out, so a failure without a status shows just its error text.
    if (response.status != 0) {
        line << "HTTP " << response.status << ", ";
    }
    // A failed exchange ends its line here, and its body is not parsed.
    if (!response.succeeded) {
        line << "failed: " << response.error;
        Line(line.str());
        return;
    }
    if (exchange.method == eng::HttpMethod::Post) {
        rapidjson::Document answer;
        // The length is passed along, so the body needs no terminating zero. A body that does not
        // parse leaves the document null, which is why IsObject is tested before each lookup.
        answer.Parse(response.body.data(), response.body.size());
        if (answer.IsObject() && answer.HasMember("result") && answer["result"].IsInt()) {
            line << "result " << answer["result"].GetInt() << ", ";
        } else if (answer.IsObject() && answer.HasMember("result")) {
            line << "result list, ";
        } else {
            line << "not a JSON object, ";
        }
        if (exchange.tag == "Version_Check" && answer.IsObject()) {
            // Gives "-" for an absent key and "?" for a value that is neither a string nor an int,
            // so an odd answer still prints instead of tripping a typed getter.
            auto text = [&answer](const char* key) -> std::string {
                if (!answer.HasMember(key)) {
                    return "-";
                }
                const rapidjson::Value& v = answer[key];
                return v.IsString() ? v.GetString() : v.IsInt() ? std::to_string(v.GetInt()) : "?";
            };
            line << "client " << text("client") << ", data " << text("DB") << ", resources "
                 << text("resource") << ", ";
        }
    }
    line << Grouped(response.body.size()) << " bytes";
    Line(line.str());
}

// Turns the download lines of the engine log into progress lines: "Download Success - a.json"
// becomes "  a.json: SHA-1 matches, saved". Other lines show only when verbose is set.
void Session::OnLog(const std::string& line) {
    const std::string success = "Download Success - ";
    const std::string mismatch = "Download Error - Hash Mismatch - ";
    if (StartsWith(line, success)) {
        // The mismatch text also begins with "Download Error", so it has to be tested before the
        // general branch or it would never be reached.
        Line("  " + line.substr(success.size()) + ": SHA-1 matches, saved");
    } else if (StartsWith(line, mismatch)) {
        Line("  " + line.substr(mismatch.size()) + ": SHA-1 does NOT match, discarded");
    } else if (StartsWith(line, "Download Error") || StartsWith(line, "can not ")) {
        Line("  " + line);
    } else if (options_.verbose) {
        Line("log: " + line);
    }
}

// Reports the calls recorded since the last visit. The position is kept in a member, so each
// record is told once however often this runs.
void Session::WatchPlatform() {
    const std::vector<plat::CallRecord>& calls = platform_.Calls();
    for (; platformCalls_ < calls.size(); ++platformCalls_) {
        const plat::CallRecord& call = calls[platformCalls_];
        if (call.method == "ShowToastMessage") {
            std::string text = call.Text(0);
            // Trailing line breaks would split the report, so they are dropped; those inside the
            // text stay.
            while (!text.empty() && text.back() == '\n') {
                text.pop_back();
            }
            Line("toast: " + text);
            // Once true it stays true, even if later toasts say something else; Watch ends the
            // session on it.
            childNotFound_ = childNotFound_ || StartsWith(text, kChildNotFoundToast);
        } else {
            // Arguments stay out: some are account ids and receipts. A run
            // of the same call in one frame is one line.
            size_t same = 1;
            while (platformCalls_ + same < calls.size() &&
                   calls[platformCalls_ + same].method == call.method) {
                ++same;
            }
            // Moves to the last call of the run, and the loop's own increment then steps past it.
            // With calls A A A B from 0, same is 3, the position becomes 2, then 3, which is B.
            platformCalls_ += same - 1;
            Line("platform: " + call.method +
                 (same > 1 ? " (" + std::to_string(same) + " calls)" : std::string()));
        }
    }
}

// Makes at most one gesture per call and returns, leaving the next one to a later frame. It acts
// only in the two title states that wait for a tap: the terms and the sign-in buttons.
void Session::ActAsPlayer(eng::Scene* running, MainScene* title) {
    const uint64_t frame = eng::Director::Instance().getFrameCount();
    // One gesture at a time, half a second apart, as a person would (and
    // long enough for a closing popup to stop blocking the screen).
    if (frame < lastActionFrame_ + kGestureFrames || eng::Director::Instance().isInTransition()) {
        return;
    }
    // Told before the tap: the tap's handler may move the title on at once.
    auto tap = [&](eng::Widget* widget, const std::string& what) {
        Line("player: " + what);
        eng::TapWidget(widget);
        // Starts the pause before the next gesture: after a tap at frame 100 nothing more is
        // tapped before frame 115.
        lastActionFrame_ = frame;
    };
    if (title == nullptr) {
        return;
    }
    // The terms popup: both boxes, then accept (once: it then closes).
    if (title->getState() == MainScene::State::Agreement) {
        for (const char* box : {"CheckBox_1", "CheckBox_2"}) {
            auto* check = dynamic_cast<eng::CheckBox*>(FindShown(running, box));
            // A box already ticked is passed over, since a second tap would untick it. The two
            // boxes and the accept button are thus reached over three separate gestures.
            if (check != nullptr && !check->isSelected()) {
                tap(check, std::string("ticks ") + box);
                return;
            }
        }
        eng::Widget* agree = FindShown(running, "Btn_Agree");
        // A button that is not bright is left alone and looked at again on a later frame.
        if (agree != nullptr && agree->isBright()) {
            tap(agree, "accepts the terms");
        }
        return;
    }
    if (title->getState() == MainScene::State::ShowLoginButtons) {
        const bool platform = !options_.account.empty();
        // The account option decides the button, in line with the sign-in answer Run scripts. If
        // the button is not shown yet, nothing is tapped and the next frame looks again.
        eng::Widget* button = FindShown(running, platform ? "Btn_GoogleLogin" : "Btn_GuestLogin");
        if (button != nullptr) {
            tap(button, platform ? "signs in with the platform account" : "plays as guest");
        }
    }
}

double Session::PlaySeconds() const {
    // A negative value means no play time was given. Zero is a real choice: Watch then ends the
    // session as soon as play is entered.
    if (options_.playSeconds >= 0) {
        return options_.playSeconds;
    }
    return options_.Returning() ? kReturningPlaySeconds : kNewPlayerPlaySeconds;
}

std::string Session::Running() const {
    if (!playReached_) {
        return "before play was reached";
    }
    // An index past the last name means that no step is current, either because none were asked
    // for or because all are through.
    return stepIndex_ < stepNames_.size() ? "in step " + stepNames_[stepIndex_]
                                          : std::string("after play was reached");
}

bool Session::IdleFrame() const {
    if (!IsPlayScene(sceneKind_)) {
        return true;
    }
    // Without a current step, or with one not built, a play-scene frame does not count as idle, so
    // it gets no sleep.
    return stepIndex_ < steps_.size() && steps_[stepIndex_] != nullptr &&
           steps_[stepIndex_]->Idle();
}

bool Session::RunSteps() {
    // Every step plays on the battle screen, which an unfinished tutorial
    // holds: the tutorial comes first, named or not.
    if (!tutorialChecked_) {
        // Set before the look at the account, so the tutorial is considered once per session, on
        // the first call after play was reached.
        tutorialChecked_ = true;
        const GameData* data = GameData::getInstance();
        // The account is tested first, so without one the tutorial counts as finished and its
        // progress is not asked for.
        const bool unfinished = data->resourceData.account != nullptr && !data->isTotorialEnd();
        const bool named = std::find(stepNames_.begin() + static_cast<long>(stepIndex_),
                                     stepNames_.end(), "tutorial") != stepNames_.end();
        if (unfinished && !named) {
            Line("the tutorial is unfinished: step tutorial first");
            stepNames_.insert(stepNames_.begin() + static_cast<long>(stepIndex_), "tutorial");
            // Both lists grow at the same index, which keeps names and steps matched and makes the
            // tutorial the current step.
            steps_.insert(steps_.begin() + static_cast<long>(stepIndex_), MakeTutorialStep());
            // Only a time-out worked out by Run is extended for the added step; one set in the
            // options stands as given.
            if (options_.timeoutSeconds <= 0) {
                timeoutSeconds_ += kTimeoutPerStepSeconds;
            }
        }
    }
    // A finished or skipped step hands over to the next within the same call, so a frame is not
    // lost between steps. The loop leaves early only for a step still running or failed.
    while (stepIndex_ < steps_.size()) {
        Step* step = steps_[stepIndex_].get();
        const std::string& name = stepNames_[stepIndex_];
        if (step == nullptr) {
            Line("step " + name + ": not built yet, skipped");
            ++stepIndex_;
            continue;
        }
        switch (step->Poll(*this)) {
            case Step::Progress::kRunning:
                return false;
            case Step::Progress::kFailed:
                // The exit code is left as failed, which is how Run tells this end from the
                // successful one.
                return true;
            case Step::Progress::kDone:
                Line("step " + name + ": done");
                ++stepIndex_;
                break;
        }
    }
    // Also reached with an empty list, so a session without steps succeeds on its first call here.
    exit_ = kReachedPlay;
    return true;
}

bool Session::Watch() {
    // Comes first, so toasts from the frame just run are printed and childNotFound_ is up to date
    // for the test below.
    WatchPlatform();
    Document* doc = Document::doc;
    eng::Director& director = eng::Director::Instance();
    if (childNotFound_) {
        Line("a layout lacks a widget the game looks for");
        return true;
    }
    if (director.isEnded()) {
        Line("the engine ended " + Running());
        return true;
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // Real seconds, also in a fast session. It stands before the document test, so a start that
    // never creates a document still times out.
    if (elapsed > timeoutSeconds_) {
        Line("gave up after " + std::to_string(static_cast<int>(timeoutSeconds_)) + " s " +
             (playReached_ ? Running() : "without reaching play"));
        return true;
    }
    if (doc == nullptr) {
        return false;
    }
    const int kind = doc->getCurrentSceneType();
    if (kind != sceneKind_) {
        const int previous = sceneKind_;
        sceneKind_ = kind;
        Line(std::string("scene: ") + SceneName(kind));
        // The scene before matters: arriving at a battle from anywhere but the title does not
        // count as entering play.
        if (previous == SceneType::Title &&
            (kind == SceneType::Prologue || kind == SceneType::Battle)) {
            Line(std::string("the title entered play (") + SceneName(kind) + ")");
            PrintPlayer();
            playReached_ = true;
            if (PlaySeconds() <= 0) {
                exit_ = kReachedPlay;
                return true;
            }
        }
        // Ends the session in any phase; after play was reached, the closing line names the step
        // it happened in.
        if (kind == SceneType::Reconnect) {
            Line("a server action failed: the game shows the reconnect screen");
            return true;
        }
    }
    // From here on the steps own the screen: the popup and title handling below no longer runs.
    if (playReached_) {
        return RunSteps();
    }
    MainScene* title = doc->getMainScene();
    if (title != nullptr && title != observedTitle_) {
        // Every step, also those that pass within one frame.
        observedTitle_ = title;
        StepLine(title->getState());
        // The current state was printed by hand just above, and the observer tells the later ones.
        // It captures the session, which outlives the title because Run destroys the app before it
        // returns.
        title->SetStateObserver([this](MainScene::State state) { StepLine(state); });
    }
    eng::Scene* running = director.getRunningScene();
    if (title != nullptr) {
        // The message popups on screen; one answered may still be closing,
        // and is forgotten once it is gone.
        std::vector<eng::Widget*> contents;
        FindAllShown(title, "Txt_Popup_Content", &contents);
        auto onScreen = [&contents](const eng::Widget* widget) {
            return std::find(contents.begin(), contents.end(), widget) != contents.end();
        };
        // Forgotten once off screen; otherwise a later popup created at the same address would be
        // taken for one already answered and left waiting.
        if (!onScreen(confirmed_)) {
            confirmed_ = nullptr;
        }
        if (!onScreen(shown_)) {
            shown_ = nullptr;
        }
        eng::BitmapText* content = nullptr;
        for (eng::Widget* widget : contents) {
            // Picks the first popup text in tree order that has not been answered. One that is
            // still closing is skipped, so it does not hide a new popup behind it.
            if (widget != confirmed_ && content == nullptr) {
                content = dynamic_cast<eng::BitmapText*>(widget);
            }
        }
        if (content != nullptr) {
            const uint64_t frame = director.getFrameCount();
            if (content != shown_) {
                // Remembers when the popup was first seen: the line is printed once, and the
                // reading pause counts from this frame.
                shown_ = content;
                shownFrame_ = frame;
                Line("popup: " + content->getString());
            }
            // The restore notice only informs, and the network error offers
            // a retry a player would take; any other message popup (update,
            // maintenance, blocked account) waits for an answer nobody here
            // gives.
            const bool notice = title->getState() == MainScene::State::WaitRestore;
            const bool networkError =
                !notice && content->getString() == doc->getDataDialogString("NetworkError0");
            if (!notice && !networkError) {
                return true;
            }
            // The count covers the whole session, not one popup: five network errors are answered,
            // and the sixth ends the session.
            if (networkError && retries_ >= kMaxRetries) {
                Line("player: gives up after " + std::to_string(kMaxRetries) + " retries");
                return true;
            }
            // Read first: the popup is still opening.
            if (frame < shownFrame_ + kGestureFrames) {
                return false;
            }
            // Searched from the parent of the text, not from the scene, so that an OK button
            // elsewhere on the screen is not taken.
            eng::Widget* ok = FindShown(content->getParent(), "Btn_Ok");
            if (ok == nullptr) {
                Line("the popup has no OK button to tap");
                return true;
            }
            if (networkError) {
                ++retries_;
                Line("player: retries (" + std::to_string(retries_) + ")");
            } else {
                Line("player: confirms");
            }
            eng::TapWidget(ok);
            // Keeps the popup from being tapped again on the frames in which it is still closing.
            confirmed_ = content;
            // Shares the gesture pause with ActAsPlayer, so the next tap on the title waits as
            // well.
            lastActionFrame_ = frame;
            return false;
        }
        // Reached only when no unanswered popup is on screen, so the title is not tapped
        // underneath one.
        ActAsPlayer(running, title);
    }
    return false;
}

void Session::PrintPlayer() {
    if (Document::doc != nullptr) {
        // The game's own reading: client seconds are the server zone's wall
        // clock read in this process's zone (UTC).
        const std::time_t client = Document::doc->getCurrentClientTime();
        std::tm tm{};
        ::gmtime_r(&client, &tm);
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
        Line(std::string("game clock ") + when + " (the server's zone)");
    }
    GameData* data = GameData::gameData;
    if (data == nullptr || data->resourceData.account == nullptr) {
        Line("player: none loaded");
        return;
    }
    const Resource::Account& account = *data->resourceData.account;
    Line("player: uuid " + std::to_string(data->getUserUUID()) + ", stage " +
         std::to_string(account.stage_lv) + ", money " + data->getMoney().getString() + ", gems " +
         std::to_string(account.cash) + ", tutorial " + std::to_string(account.tutorial_progress));
    std::string heroes;
    for (const Resource::Character* hero : data->resourceData.ownedHeroes) {
        if (!heroes.empty()) {
            heroes += ", ";
        }
        // A hero without a design record is shown by its index, as in "#21 (grade 1)".
        heroes += hero->share != nullptr ? hero->share->name
                                         : "#" + std::to_string(hero->share_character_index);
        heroes += " (grade " + std::to_string(hero->grade) + ")";
    }
    Line("player: " + std::to_string(data->resourceData.ownedHeroes.size()) + " heroes owned" +
         (heroes.empty() ? "" : ": " + heroes));
}

// Everything with a global effect comes after the options have proved usable, and the app lives in
// an inner block so that it is gone before the observers and the platform layer are withdrawn.
int Session::Run() {
    std::string error;
    // A bad step list returns before the zone, the folders or any observer is touched, so there is
    // nothing to put back.
    if (!SessionSteps(options_, &stepNames_, &error)) {
        out_ << "brackwater: " << error << "\n";
        return kBadUsage;
    }
    size_t built = 0;
    for (const std::string& name : stepNames_) {
        // Null entries are kept so that both lists stay aligned; only real steps add to the count
        // used for the time-out.
        steps_.push_back(MakeStep(name));
        built += steps_.back() != nullptr ? 1 : 0;
    }
    // A positive option wins. Otherwise the base and the play time cover the first built step and
    // each further one adds its share: three built steps add two shares. The test for more than
    // one keeps the unsigned subtraction from wrapping at zero.
    timeoutSeconds_ =
        options_.timeoutSeconds > 0
            ? options_.timeoutSeconds
            : kTimeoutBaseSeconds + PlaySeconds() +
                  kTimeoutPerStepSeconds * static_cast<double>(built > 1 ? built - 1 : 0);

    ::setenv("TZ", kTimeZone, 1);
    ::tzset();

    eng::FileUtils& files = eng::FileUtils::Instance();
    std::string data = options_.data;
    // The path is used as a prefix, so it gets its closing slash here; an empty one stays empty
    // rather than turning into the root folder.
    if (!data.empty() && data.back() != '/') {
        data.push_back('/');
    }
    if (!files.CreateDirectory(data)) {
        out_ << "brackwater: cannot make the data folder " << options_.data << "\n";
        return kFailed;
    }
    files.SetWritablePath(data);
    files.SetResourceRoot(options_.assets);
    // Without a server option the address already in Config stays in force.
    if (!options_.server.empty()) {
        Config::SetServerAddress(options_.server);
    }

    plat::SetPlatformLayer(&platform_);
    if (options_.account.empty()) {
        // Without an account the platform refuses to sign in, which goes with the guest button
        // tapped in ActAsPlayer.
        platform_.ScriptSignIn(plat::SignInAnswer::Failure());
    } else {
        // The platform is signed in with the account, so its silent check
        // already succeeds. Its token is not the game's business: any text.
        platform_.ScriptSignIn(plat::SignInAnswer::Success(options_.account, "desktop-token"));
    }
    platform_.ScriptNotice(options_.notice ? 1 : 0);
    plat::RestoreAnswer restore;
    // The three lists are parallel: the same index in each belongs to the same purchase.
    for (const Restore& r : options_.restores) {
        restore.ids.push_back(r.product);
        restore.receipts.push_back(r.receipt);
        restore.signatures.push_back(r.signature);
    }
    platform_.ScriptRestore(restore);

    // The earlier observer is kept and put back at the end, as is the log sink below. Both are
    // installed before the launch so that its first requests and log lines are reported too.
    eng::HttpObserver previousObserver = eng::HttpClient::SetObserver(
        [this](const eng::HttpExchange& exchange, const eng::HttpResponse& response) {
            OnExchange(exchange, response);
        });
    eng::LogSink previousSink = eng::SetLogSink([this](const std::string& line) { OnLog(line); });

    Line("server " + Config::ServerAddress() + ", data folder " + data + ", time zone " +
         kTimeZone + (options_.fast ? ", as fast as possible" : ", real time"));
    std::string names;
    for (const std::string& name : stepNames_) {
        names += (names.empty() ? "" : ", ") + name;
    }
    char play[64];
    std::snprintf(play, sizeof play, "%g game seconds of battle", PlaySeconds());
    Line(std::string(options_.Returning() ? "returning player" : "new player") +
         ", steps: " + (names.empty() ? "none" : names) + ", " + play + ", time-out " +
         std::to_string(static_cast<int>(timeoutSeconds_)) + " s");
    if (options_.clockPinned) {
        char when[32];
        const std::time_t instant = static_cast<std::time_t>(options_.clock.instant);
        std::tm utc{};
        ::gmtime_r(&instant, &utc);
        std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
        Line(std::string("game clock pinned: ") + when + " at wall time " +
             std::to_string(options_.clock.wall));
    }

    eng::Director& director = eng::Director::Instance();
    director.setPacing(options_.fast ? eng::Director::Pacing::kAsFastAsPossible
                                     : eng::Director::Pacing::kRealTime);
    // The time-out starts here, after the preparations but before the launch, so the launch counts
    // towards it.
    start_ = std::chrono::steady_clock::now();
    {
        // The block ends the app's life while the observers still stand, so what it logs while
        // closing is reported.
        AppDelegate app;
        if (options_.clockPinned) {
            // Copied into the clock function, which then does not depend on the options. It is set
            // before the launch, so the start-up already reads the pinned time.
            const bwserver::PinnedClock pinned = options_.clock;
            Document::getInstance()->SetClock([pinned] {
                return static_cast<std::time_t>(
                    bwserver::PinnedNow(pinned, static_cast<long long>(std::time(nullptr))));
            });
        }
        if (!app.launch()) {
            Line("the start hook failed");
        } else {
            director.runUntil([this] {
                // The result is kept, so Watch is not called again after it has ended the session,
                // even if the loop asks once more.
                if (!finished_) {
                    finished_ = Watch();
                }
                // As fast as possible, but not spinning while only the
                // network has something to do; play-scene frames run back to
                // back, since the battle is what a fast session is for,
                // unless the step only awaits the server.
                if (options_.fast && eng::MainThreadQueue::Instance().Empty() && IdleFrame()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                return finished_;
            });
            // The loop can also stop by itself, without Watch having ended the session; the line
            // then tells how far it got.
            if (!finished_) {
                Line("the frame loop stopped " + Running());
            }
        }
        // Runs after a failed launch as well as after a normal end.
        app.destroy();
    }
    // Picks up platform calls made since the last Watch, including those made while the app was
    // being destroyed.
    WatchPlatform();
    if (exit_ == kReachedPlay) {
        // With no step behind it, the index is still 0 and the line claims only that play was
        // reached.
        Line("session ended: play reached" +
             std::string(stepIndex_ > 0 ? ", every step done" : ""));
    } else if (playReached_) {
        Line("session ended: FAILED " + Running());
    } else {
        Line("session ended: play NOT reached");
    }

    eng::SetLogSink(std::move(previousSink));
    eng::HttpClient::SetObserver(std::move(previousObserver));
    // The layer is a member of this session, so the global pointer to it has to be cleared before
    // the session goes.
    plat::SetPlatformLayer(nullptr);
    return exit_;
}

}  // namespace

// Returns the first match in tree order and stops there, or null if there is none. Hidden matches
// are passed over, so a shown widget of the same name further on is still found.
eng::Widget* FindShown(eng::Node* node, const std::string& name) {
    if (node == nullptr) {
        return nullptr;
    }
    for (eng::Node* child : node->getChildren()) {
        eng::Widget* widget = dynamic_cast<eng::Widget*>(child);
        if (widget != nullptr && widget->getName() == name && widget->isShownInTree()) {
            return widget;
        }
        if (eng::Widget* found = FindShown(child, name)) {
            return found;
        }
    }
    return nullptr;
}

int RunSession(const Options& options, std::ostream& out) {
    // The session is local: the options and the stream are needed only until Run returns.
    Session session(options, out);
    return session.Run();
}

}  // namespace runner
