/*
 * Carries the platform's answers into the game. Each export wraps its answer in a closure for the
 * main-thread queue, and the closure looks up its target through Document when it runs, not when
 * it is posted. A title scene, battle scene or purchase object that is gone by then reads as null
 * and the answer is dropped, while sign-in results go to Document itself. InstallNativeCallbacks
 * feeds the same exports from plat's hooks, so both routes share one path.
 */
#include "app/native_call.h"

#include <string>
#include <utility>
#include <vector>

#include "app/document.h"
#include "app/in_app_purchase.h"
#include "app/main_scene.h"
#include "app/server_action.h"
#include "battle_ui/battle_ui_layer.h"
#include "engine/main_thread.h"
#include "platform/native_entry_points.h"
#include "play/battle_scene.h"

namespace {

// Building a std::string from a null pointer is undefined, hence the test. The copy also frees the
// caller to release its text as soon as the export returns.
std::string Text(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

std::vector<std::string> Texts(NativeTextArray array) {
    std::vector<std::string> out;
    // The count is tested before the cast below, because a negative int turned into size_t would
    // ask reserve for an enormous size.
    if (array.items == nullptr || array.count <= 0) {
        return out;
    }
    out.reserve(static_cast<size_t>(array.count));
    for (int i = 0; i < array.count; ++i) {
        // A null item becomes an empty text instead of being skipped, so {"a", null, "b"} gives
        // three entries and parallel lists keep matching indexes.
        out.push_back(Text(array.items[i]));
    }
    return out;
}

// The closure runs after the export has returned, so it must own what it captures: copies, never
// the platform's pointers.
void OnMainThread(std::function<void()> fn) {
    eng::MainThreadQueue::Instance().Post(std::move(fn));
}

// The platform's lists as the exports receive them.
struct TextList {
    // Collects pointers into the given strings without copying them, so that vector must outlive
    // this object and stay unchanged meanwhile.
    explicit TextList(const std::vector<std::string>& texts) {
        pointers.reserve(texts.size());
        for (const std::string& text : texts) {
            pointers.push_back(text.c_str());
        }
    }
    // The view is valid only while this object lives. An empty list gives a count of 0, which
    // Texts reads as empty whatever the pointer is.
    NativeTextArray Array() const {
        return NativeTextArray{pointers.data(), static_cast<int>(pointers.size())};
    }
    std::vector<const char*> pointers;
};

}  // namespace

extern "C" {

void Java_com_tesdor_Brackwater_NativeCall_LoginSuccess(NativeEnv*, NativeClass*, const char* id,
                                                        const char* token) {
    // The init-captures run here, on the calling thread, so both texts are copied before the
    // export returns.
    OnMainThread([id = Text(id), token = Text(token)] {
        Document::getInstance()->NativeLoginResult(true, id, token);
    });
}

void Java_com_tesdor_Brackwater_NativeCall_LoginFail(NativeEnv*, NativeClass*) {
    OnMainThread([] { Document::getInstance()->NativeLoginResult(false, "", ""); });
}

void Java_com_tesdor_Brackwater_NativeCall_NoticePopupDataLoadComplete(NativeEnv*, NativeClass*,
                                                                       int ok) {
    // Only 1 counts as loaded; 0 or 2 both pass false. The title moves on to WaitRestore either
    // way, and the flag is set first so that it is in place when the state changes.
    OnMainThread([ok] {
        MainScene* title = Document::getInstance()->getMainScene();
        if (title != nullptr) {
            title->SetNoticeLoad(ok == 1);
            title->ChangeState(MainScene::State::WaitRestore);
        }
    });
}

void Java_com_tesdor_Brackwater_NativeCall_InappPurchaseSuccess(NativeEnv*, NativeClass*,
                                                                const char* receipt,
                                                                const char* signature) {
    OnMainThread([receipt = Text(receipt), signature = Text(signature)] {
        InAppPurchase* purchase = Document::getInstance()->getInAppPurchase();
        if (purchase != nullptr) {
            purchase->onSuccess(receipt, signature);
        }
    });
}

void Java_com_tesdor_Brackwater_NativeCall_InappPurchaseFail(NativeEnv*, NativeClass*, int code) {
    OnMainThread([code] {
        InAppPurchase* purchase = Document::getInstance()->getInAppPurchase();
        if (purchase != nullptr) {
            purchase->onFailure(code);
        }
    });
}

void Java_com_tesdor_Brackwater_NativeCall_CouponResultSuccess(NativeEnv*, NativeClass*,
                                                               int result) {
    OnMainThread([result] {
        BattleScene* battle = Document::getInstance()->getBattleScene();
        // A battle scene can exist without its UI layer, so both are tested.
        if (battle != nullptr && battle->uiLayer != nullptr) {
            battle->uiLayer->CouponResult(result);
        }
    });
}

void Java_com_tesdor_Brackwater_NativeCall_AdpopupResult(NativeEnv*, NativeClass*) {
    OnMainThread([] {
        BattleScene* battle = Document::getInstance()->getBattleScene();
        if (battle != nullptr) {
            // The platform's signal carries no amount; it only makes the battle scene start the
            // Add_Cash request.
            battle->DoNetwork(ServerAction::Add_Cash, nullptr);
        }
    });
}

void Java_com_tesdor_Brackwater_NativeCall_InappRestoreData(NativeEnv*, NativeClass*,
                                                            NativeTextArray ids,
                                                            NativeTextArray receipts,
                                                            NativeTextArray signatures) {
    OnMainThread([ids = Texts(ids), receipts = Texts(receipts), signatures = Texts(signatures)] {
        MainScene* title = Document::getInstance()->getMainScene();
        if (title != nullptr) {
            // The three lists are parallel, so they must be non-empty and equally long: 2 ids, 2
            // receipts and 1 signature give false. The title is called even then, so it learns
            // that the restore has ended.
            const bool ok =
                !ids.empty() && ids.size() == receipts.size() && ids.size() == signatures.size();
            title->RestoreInappItems(ok, ids, receipts, signatures);
        }
    });
}

}  // extern "C"

// The lambdas capture nothing, so the hooks stay valid however long the platform side keeps them.
void InstallNativeCallbacks() {
    plat::NativeEntryPoints hooks;
    hooks.LoginSuccess = [](const std::string& id, const std::string& token) {
        Java_com_tesdor_Brackwater_NativeCall_LoginSuccess(nullptr, nullptr, id.c_str(),
                                                           token.c_str());
    };
    hooks.LoginFail = [] { Java_com_tesdor_Brackwater_NativeCall_LoginFail(nullptr, nullptr); };
    hooks.NoticePopupDataLoadComplete = [](int ok) {
        Java_com_tesdor_Brackwater_NativeCall_NoticePopupDataLoadComplete(nullptr, nullptr, ok);
    };
    hooks.InappPurchaseSuccess = [](const std::string& receipt, const std::string& signature) {
        Java_com_tesdor_Brackwater_NativeCall_InappPurchaseSuccess(
            nullptr, nullptr, receipt.c_str(), signature.c_str());
    };
    hooks.InappPurchaseFail = [](int code) {
        Java_com_tesdor_Brackwater_NativeCall_InappPurchaseFail(nullptr, nullptr, code);
    };
    hooks.CouponResultSuccess = [](int result) {
        Java_com_tesdor_Brackwater_NativeCall_CouponResultSuccess(nullptr, nullptr, result);
    };
    hooks.AdpopupResult = [] {
        Java_com_tesdor_Brackwater_NativeCall_AdpopupResult(nullptr, nullptr);
    };
    hooks.InappRestoreData = [](const std::vector<std::string>& ids,
                                const std::vector<std::string>& receipts,
                                const std::vector<std::string>& signatures) {
        // These locals keep the pointer lists alive during the call, and the export copies the
        // texts before it returns.
        TextList a(ids), b(receipts), c(signatures);
        Java_com_tesdor_Brackwater_NativeCall_InappRestoreData(nullptr, nullptr, a.Array(),
                                                               b.Array(), c.Array());
    };
    plat::SetNativeEntryPoints(std::move(hooks));
}
