/*
 * Answers the game's static platform calls from scripted values. CallStatic() checks class, name,
 * switch and types, files the call in calls_ or skipped_, and passes an accepted one to Answer().
 * Answer() returns the device id and the games-service flag at once and posts the other replies
 * through Deliver(), so those need both a queue run and an installed hook to arrive. The Script
 * setters only store a reply, so they must run before the call they are meant for. The records and
 * stored replies have no lock, so keep their use on one thread.
 */
#include "platform/desktop_platform.h"

#include <cinttypes>
#include <cstdio>
#include <random>
#include <utility>

#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/settings_store.h"
#include "platform/native_entry_points.h"

namespace plat {
namespace {

using T = Arg::Type;

uint64_t DeviceRandomBits() {
    std::random_device device;
    uint64_t high = device();
    uint64_t low = device();
    // Widening high to 64 bits first makes the shift by 32 valid. The shifted value has zero low
    // bits, so the XOR just fills them: high 1 and low 2 give 0x0000000100000002.
    return (high << 32) ^ low;
}

// Types must match exactly and in order, without conversion: SetLocalPush takes Int, Text, Int, so
// Int, Int, Text fails at index 1. The size test comes first because the loop indexes both lists.
bool SameSignature(const MethodSignature& sig, const std::vector<Arg>& args, ResultType result) {
    if (sig.result != result || sig.args.size() != args.size()) {
        return false;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        if (sig.args[i] != args[i].type) {
            return false;
        }
    }
    return true;
}

// Posts a call of one entry point with the given arguments. The hook is looked
// up when the answer runs, so hooks installed in between are used; the answer
// owns copies of its arguments and never reaches back into the platform.
template <typename Hook, typename... Args>
void Deliver(const char* name, Hook NativeEntryPoints::*member, Args... args) {
    // The arguments are copied into the closure, but name is kept as a bare pointer, so pass a
    // string that outlives the queue entry, such as a literal.
    eng::MainThreadQueue::Instance().Post([name, member, args...] {
        NativeEntryPoints hooks = GetNativeEntryPoints();
        const Hook& hook = hooks.*member;
        // Calling an empty std::function throws, so a hook left unset ends here with a log line.
        if (!hook) {
            eng::Log("Platform -- no entry point %s installed, answer dropped", name);
            return;
        }
        hook(args...);
    });
}

}  // namespace

// Changing this key makes ids stored under the old one unfindable, and the next DeviceId() creates
// a new id.
const char* const DesktopPlatform::kDeviceIdKey = "PLATFORM_DEVICE_ID";
const int DesktopPlatform::kPurchaseCancelled = 103;

// An absent argument and an empty text look the same here: Text(2) of an InappBuy call, which has
// two arguments, gives "".
std::string CallRecord::Text(size_t i) const {
    return i < args.size() && args[i].type == T::Text ? args[i].text : std::string();
}

int CallRecord::Int(size_t i) const {
    return i < args.size() && args[i].type == T::Int ? args[i].i : 0;
}

bool CallRecord::Flag(size_t i) const {
    return i < args.size() && args[i].type == T::Flag && args[i].flag;
}

SignInAnswer SignInAnswer::Success(std::string id, std::string token) {
    SignInAnswer answer;
    answer.kind = Kind::Success;
    answer.id = std::move(id);
    answer.token = std::move(token);
    return answer;
}

SignInAnswer SignInAnswer::Failure() {
    return SignInAnswer{};
}

// With Kind::None, Answer() posts neither LoginSuccess nor LoginFail, so the game hears nothing
// back.
SignInAnswer SignInAnswer::NoAnswer() {
    SignInAnswer answer;
    answer.kind = Kind::None;
    return answer;
}

PurchaseAnswer PurchaseAnswer::Success(std::string receipt, std::string signature) {
    PurchaseAnswer answer;
    answer.success = true;
    answer.receipt = std::move(receipt);
    answer.signature = std::move(signature);
    return answer;
}

PurchaseAnswer PurchaseAnswer::Failure(int code) {
    PurchaseAnswer answer;
    answer.code = code;
    return answer;
}

DesktopPlatform::DesktopPlatform() : DesktopPlatform(Options{}) {}

DesktopPlatform::DesktopPlatform(Options options)
    : options_(std::move(options)), purchase_(PurchaseAnswer::Failure(kPurchaseCancelled)) {}

DesktopPlatform::~DesktopPlatform() {
    // The bridge holds a plain pointer, which would dangle after this. The test protects a
    // successor: if A and then B were installed, destroying A leaves B in place.
    if (GetPlatformLayer() == this) {
        SetPlatformLayer(nullptr);
    }
}

// Built on first use and kept for the rest of the program, so pointers to its entries stay valid.
// Names must be unique, since lookups stop at the first match. A new method that returns a value
// or replies later also needs a branch in Answer().
const std::vector<MethodSignature>& DesktopPlatform::Methods() {
    static const std::vector<MethodSignature> methods = {
        {"ShowToastMessage", {T::Text}, ResultType::None},
        {"OpenURL", {T::Text}, ResultType::None},
        {"OpenWebView", {T::Text}, ResultType::None},
        {"OpenRidar", {}, ResultType::None},
        {"SetLocalPush", {T::Int, T::Text, T::Int}, ResultType::None},
        {"RemoveLocalPush", {T::Int}, ResultType::None},
        {"IgawSetUserID", {T::Text}, ResultType::None},
        {"SetClientPushEnable", {T::Flag}, ResultType::None},
        {"DisconnectGoogleLogin", {}, ResultType::None},
        {"ShowCoupon", {}, ResultType::None},
        {"LoadNoticePopup", {}, ResultType::None},
        {"ShowNoticePopup", {}, ResultType::None},
        {"RestoreInappItems", {}, ResultType::None},
        {"ShowAdpopcorn", {}, ResultType::None},
        {"GetDeviceID", {}, ResultType::Text},
        {"ShowRandomAd", {}, ResultType::None},
        {"InappConsume", {T::Text}, ResultType::None},
        {"EventTracking", {T::Text, T::Text, T::Text}, ResultType::None},
        {"GooglePlusLogin", {}, ResultType::None},
        {"CheckGooglePlusLogin", {}, ResultType::None},
        {"InitPermission", {}, ResultType::None},
        {"Exit", {}, ResultType::None},
        {"InappBuy", {T::Text, T::Text}, ResultType::None},
        // Games service: leaderboards and achievements.
        {"isGPGSupported", {}, ResultType::Flag},
        {"openLeaderboard", {T::Int}, ResultType::None},
        {"submitScoreToLeaderboard", {T::Int}, ResultType::None},
        {"openLeaderboardUI", {}, ResultType::None},
        {"openAchievement", {T::Int}, ResultType::None},
        {"updateAchievement", {T::Int}, ResultType::None},
        {"showAchievements", {}, ResultType::None},
    };
    return methods;
}

CallResult DesktopPlatform::CallStatic(const std::string& className, const std::string& method,
                                       const std::vector<Arg>& args, ResultType result) {
    CallRecord call{className, method, args, result};
    const MethodSignature* signature = nullptr;
    for (const MethodSignature& candidate : Methods()) {
        if (candidate.name == method) {
            signature = &candidate;
            break;
        }
    }
    // A missing method is skipped silently: the game goes on without it.
    if (className != kActivityClass || signature == nullptr || !IsProvided(method)) {
        skipped_.push_back(std::move(call));
        return CallResult{};
    }
    if (!SameSignature(*signature, args, result)) {
        // The method exists, so this is a caller's mistake worth a line.
        eng::Log("Platform -- %s called with other argument or result types, skipped",
                 method.c_str());
        // The caller gets found as false, just as for a missing method; only the log line and the
        // skipped record tell the two apart.
        skipped_.push_back(std::move(call));
        return CallResult{};
    }
    // Stored as a copy because Answer() still reads the local record.
    calls_.push_back(call);
    return Answer(call);
}

// Picks the reply by method name. A method without a branch, such as OpenURL, is logged and
// returns found as true with the other fields at their defaults.
CallResult DesktopPlatform::Answer(const CallRecord& call) {
    CallResult out;
    out.found = true;
    const std::string& m = call.method;
    // Only the method name: other texts may carry keys, receipts or ids.
    if (m == "ShowToastMessage") {
        std::string text = call.Text(0);
        // back() on an empty string is undefined, hence the first test. Only one newline goes:
        // "Saved\n\n" keeps its first.
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        eng::Log("Platform -- toast: %s", text.c_str());
    } else {
        eng::Log("Platform -- %s", m.c_str());
    }

    if (m == "GetDeviceID") {
        out.text = DeviceId();
    } else if (m == "isGPGSupported") {
        out.flag = games_service_;
    } else if (m == "GooglePlusLogin" || m == "CheckGooglePlusLogin") {
        const SignInAnswer& answer = m == "GooglePlusLogin" ? sign_in_ : sign_in_check_;
        if (answer.kind == SignInAnswer::Kind::Success) {
            Deliver("LoginSuccess", &NativeEntryPoints::LoginSuccess, answer.id, answer.token);
        } else if (answer.kind == SignInAnswer::Kind::Failure) {
            Deliver("LoginFail", &NativeEntryPoints::LoginFail);
        }
    } else if (m == "LoadNoticePopup") {
        Deliver("NoticePopupDataLoadComplete", &NativeEntryPoints::NoticePopupDataLoadComplete,
                notice_ok_);
    } else if (m == "RestoreInappItems") {
        Deliver("InappRestoreData", &NativeEntryPoints::InappRestoreData, restore_.ids,
                restore_.receipts, restore_.signatures);
    } else if (m == "InappBuy") {
        if (purchase_.success) {
            Deliver("InappPurchaseSuccess", &NativeEntryPoints::InappPurchaseSuccess,
                    purchase_.receipt, purchase_.signature);
        } else {
            Deliver("InappPurchaseFail", &NativeEntryPoints::InappPurchaseFail, purchase_.code);
        }
    } else if (m == "ShowCoupon") {
        // Tests for presence, not value, so a scripted result of 0 is still delivered.
        if (coupon_) {
            Deliver("CouponResultSuccess", &NativeEntryPoints::CouponResultSuccess, *coupon_);
        }
    } else if (m == "ShowAdpopcorn") {
        if (ad_reward_) {
            Deliver("AdpopupResult", &NativeEntryPoints::AdpopupResult);
        }
    }
    return out;
}

void DesktopPlatform::ScriptSignIn(SignInAnswer answer) {
    // Copy first, then move: the other order would store a moved-from answer here. As both answers
    // are overwritten, a different silent check must be scripted after this call.
    sign_in_ = answer;
    sign_in_check_ = std::move(answer);
}

void DesktopPlatform::ScriptSignInCheck(SignInAnswer answer) {
    sign_in_check_ = std::move(answer);
}

void DesktopPlatform::ScriptNotice(int ok) {
    notice_ok_ = ok;
}

void DesktopPlatform::ScriptRestore(RestoreAnswer answer) {
    restore_ = std::move(answer);
}

// The answer is not used up: it serves each later InappBuy until replaced.
void DesktopPlatform::ScriptPurchase(PurchaseAnswer answer) {
    purchase_ = std::move(answer);
}

void DesktopPlatform::ScriptCoupon(std::optional<int> result) {
    coupon_ = result;
}

void DesktopPlatform::ScriptAdReward(bool reward) {
    ad_reward_ = reward;
}

void DesktopPlatform::ScriptGamesService(bool supported) {
    games_service_ = supported;
}

// The name is not checked against Methods(), so an unknown one is kept without effect. Likewise,
// SwitchOn() cannot add a method that the table lacks.
void DesktopPlatform::SwitchOff(const std::string& method) {
    switched_off_.insert(method);
}

void DesktopPlatform::SwitchOn(const std::string& method) {
    switched_off_.erase(method);
}

bool DesktopPlatform::IsProvided(const std::string& method) const {
    if (switched_off_.count(method) != 0) {
        return false;
    }
    for (const MethodSignature& signature : Methods()) {
        if (signature.name == method) {
            return true;
        }
    }
    return false;
}

int DesktopPlatform::Count(const std::string& method) const {
    int n = 0;
    for (const CallRecord& call : calls_) {
        n += call.method == method ? 1 : 0;
    }
    return n;
}

// Searches from the newest call back. The pointer leads into calls_, so a later accepted call or
// ClearCalls() can invalidate it; copy the record to keep it longer.
const CallRecord* DesktopPlatform::Last(const std::string& method) const {
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
        if (it->method == method) {
            return &*it;
        }
    }
    return nullptr;
}

std::vector<std::string> DesktopPlatform::CallNames() const {
    std::vector<std::string> names;
    names.reserve(calls_.size());
    for (const CallRecord& call : calls_) {
        names.push_back(call.method);
    }
    return names;
}

// Scripted answers and switched-off methods stay as they are.
void DesktopPlatform::ClearCalls() {
    calls_.clear();
    skipped_.clear();
}

eng::SettingsStore& DesktopPlatform::Settings() const {
    return options_.settings != nullptr ? *options_.settings : eng::SettingsStore::Instance();
}

std::string DesktopPlatform::DeviceId() {
    eng::SettingsStore& settings = Settings();
    std::string id = settings.GetString(kDeviceIdKey, "");
    // An empty stored value counts as no id and is replaced below.
    if (!id.empty()) {
        return id;
    }
    uint64_t bits = options_.random ? options_.random() : DeviceRandomBits();
    char text[17];
    // Sixteen digits and the terminator fill the 17 bytes. Zero padding keeps the length fixed:
    // bits 0x2a give "000000000000002a".
    std::snprintf(text, sizeof text, "%016" PRIx64, bits);
    id = text;
    // The id itself is the guest login, so it is not logged.
    if (settings.SetString(kDeviceIdKey, id)) {
        eng::Log("Platform -- new device id stored");
    } else {
        eng::Log("Platform -- new device id not written yet; it is lost if the app ends first");
    }
    return id;
}

}  // namespace plat
