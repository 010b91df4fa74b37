#pragma once
// The desktop stand-in for the app's Java platform layer. It provides every
// static method the game calls on the activity class, records each call for
// tests, and answers the calls that the phone answers later (sign-in, notices,
// restores, purchases, coupons, offer-wall rewards) as told by a test or the
// desktop runner. Answers are posted to the main-thread queue and reach the
// game through the installed native entry points (native_entry_points.h).
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/static_bridge.h"

namespace eng {
class SettingsStore;
}

namespace plat {

// One static method: its name, argument types and result type. A call with
// other types does not reach the method (as with a wrong signature on the
// phone).
struct MethodSignature {
    std::string name;
    std::vector<Arg::Type> args;
    ResultType result = ResultType::None;
};

// One call that reached the platform layer.
struct CallRecord {
    std::string class_name;
    std::string method;
    std::vector<Arg> args;
    ResultType result = ResultType::None;

    // Argument i, or "" / 0 / false when it is absent or of another type.
    std::string Text(size_t i) const;
    int Int(size_t i) const;
    bool Flag(size_t i) const;
};

// How "GooglePlusLogin" and "CheckGooglePlusLogin" are answered.
struct SignInAnswer {
    enum class Kind { Success, Failure, None };
    Kind kind = Kind::Failure;
    std::string id;
    std::string token;

    static SignInAnswer Success(std::string id, std::string token);
    static SignInAnswer Failure();
    static SignInAnswer NoAnswer();
};

// How "InappBuy" is answered.
struct PurchaseAnswer {
    bool success = false;
    std::string receipt;
    std::string signature;
    int code = 0;

    static PurchaseAnswer Success(std::string receipt, std::string signature);
    static PurchaseAnswer Failure(int code);
};

// How "RestoreInappItems" is answered: the three arrays as they are, so a
// test can also send arrays of different lengths.
struct RestoreAnswer {
    std::vector<std::string> ids;
    std::vector<std::string> receipts;
    std::vector<std::string> signatures;
};

class DesktopPlatform : public PlatformLayer {
public:
    // The settings key that keeps the device id between runs.
    static const char* const kDeviceIdKey;
    // The store failure code this platform sends for a purchase the player
    // cancelled (the default answer of "InappBuy").
    static const int kPurchaseCancelled;

    struct Options {
        // Where the device id is kept; null means the app's store
        // (eng::SettingsStore::Instance(), looked up at each use).
        eng::SettingsStore* settings = nullptr;
        // Source of the device id's 64 random bits; empty means
        // std::random_device.
        std::function<uint64_t()> random;
    };

    DesktopPlatform();
    explicit DesktopPlatform(Options options);
    // Uninstalls itself from the bridge if it is the installed layer.
    ~DesktopPlatform() override;

    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    // Every method this platform provides, on kActivityClass.
    static const std::vector<MethodSignature>& Methods();

    CallResult CallStatic(const std::string& className, const std::string& method,
                          const std::vector<Arg>& args, ResultType result) override;

    // --- Answers. Each is read when the call is made and delivered at the
    // next MainThreadQueue::RunPending(); a later change does not alter an
    // answer already on its way.

    // Both sign-in calls (default: failure, as on a device with no account).
    void ScriptSignIn(SignInAnswer answer);
    // Only "CheckGooglePlusLogin" (the silent check before the buttons show).
    void ScriptSignInCheck(SignInAnswer answer);
    // "LoadNoticePopup": the ok value passed on (default 0: no notice).
    void ScriptNotice(int ok);
    // "RestoreInappItems" (default: three empty arrays).
    void ScriptRestore(RestoreAnswer answer);
    // "InappBuy" (default: failure kPurchaseCancelled).
    void ScriptPurchase(PurchaseAnswer answer);
    // "ShowCoupon": a redeemed coupon's result, or none when the coupon
    // screen is closed without one (default).
    void ScriptCoupon(std::optional<int> result);
    // "ShowAdpopcorn": whether the offer wall grants a reward (default false).
    void ScriptAdReward(bool reward);
    // "isGPGSupported" (default false: no games service on a desktop).
    void ScriptGamesService(bool supported);

    // --- Methods switched off behave as missing: not found, nothing recorded
    // in Calls(), nothing answered.
    void SwitchOff(const std::string& method);
    void SwitchOn(const std::string& method);
    bool IsProvided(const std::string& method) const;

    // --- The record.
    const std::vector<CallRecord>& Calls() const { return calls_; }
    // Calls that found no method (unknown, switched off, wrong class or
    // signature).
    const std::vector<CallRecord>& SkippedCalls() const { return skipped_; }
    int Count(const std::string& method) const;
    // The last call of the method, or null.
    const CallRecord* Last(const std::string& method) const;
    // Method names of Calls(), in order.
    std::vector<std::string> CallNames() const;
    void ClearCalls();

    // The id "GetDeviceID" answers: the one in the settings store, or, when
    // there is none, a new one (16 lower-case hex digits) stored there.
    std::string DeviceId();

private:
    eng::SettingsStore& Settings() const;
    CallResult Answer(const CallRecord& call);

    Options options_;
    std::vector<CallRecord> calls_;
    std::vector<CallRecord> skipped_;
    std::set<std::string> switched_off_;

    SignInAnswer sign_in_ = SignInAnswer::Failure();
    SignInAnswer sign_in_check_ = SignInAnswer::Failure();
    int notice_ok_ = 0;
    RestoreAnswer restore_;
    PurchaseAnswer purchase_;
    std::optional<int> coupon_;
    bool ad_reward_ = false;
    bool games_service_ = false;
};

}  // namespace plat
