#pragma once
// The native functions through which the platform layer answers the game
// (sign-in, notices, purchases, coupons, offer-wall rewards, restores). On a
// phone these are exported symbols the Java side calls; here the app installs
// plain hooks and the platform layer calls them on the main thread. Keeping
// them as hooks lets platform/ stay free of the game's headers.
#include <functional>
#include <string>
#include <vector>

namespace plat {

struct NativeEntryPoints {
    std::function<void(const std::string& id, const std::string& token)> LoginSuccess;
    std::function<void()> LoginFail;
    std::function<void(int ok)> NoticePopupDataLoadComplete;
    std::function<void(const std::string& receipt, const std::string& signature)>
        InappPurchaseSuccess;
    std::function<void(int code)> InappPurchaseFail;
    std::function<void(int result)> CouponResultSuccess;
    std::function<void()> AdpopupResult;
    std::function<void(const std::vector<std::string>& ids,
                       const std::vector<std::string>& receipts,
                       const std::vector<std::string>& signatures)>
        InappRestoreData;
};

// Replaces the installed hooks (an empty struct removes them all).
void SetNativeEntryPoints(NativeEntryPoints hooks);

// A copy of the installed hooks, so a hook may reinstall the hooks while it
// runs.
NativeEntryPoints GetNativeEntryPoints();

}  // namespace plat
