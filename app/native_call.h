#pragma once
// The exported native functions through which the platform layer answers the
// game: sign-in results, store results, the notice-data signal, coupon and
// offer-wall results and restored purchases. The names and parameters are
// fixed by the platform layer's native class; the first two parameters (the
// platform's environment and class) are not used.
//
// Each function copies its arguments and posts the work to the main thread
// (eng::MainThreadQueue), so the game is touched only there, at the start of
// the next frame, whatever thread the platform calls from. Null texts read as
// empty texts; a text array with a null list or a negative count is empty.
//
// InstallNativeCallbacks routes the stand-in platform's answers
// (plat::NativeEntryPoints) through these functions, as the phone's platform
// layer would call them.

extern "C" {

typedef struct NativeEnv NativeEnv;      // the platform's environment
typedef struct NativeClass NativeClass;  // the calling class

// A list of texts handed over by the platform.
typedef struct NativeTextArray {
    const char* const* items;
    int count;
} NativeTextArray;

void Java_com_tesdor_Brackwater_NativeCall_LoginSuccess(NativeEnv* env, NativeClass* cls,
                                                        const char* id, const char* token);
void Java_com_tesdor_Brackwater_NativeCall_LoginFail(NativeEnv* env, NativeClass* cls);
void Java_com_tesdor_Brackwater_NativeCall_NoticePopupDataLoadComplete(NativeEnv* env,
                                                                       NativeClass* cls, int ok);
void Java_com_tesdor_Brackwater_NativeCall_InappPurchaseSuccess(NativeEnv* env, NativeClass* cls,
                                                                const char* receipt,
                                                                const char* signature);
void Java_com_tesdor_Brackwater_NativeCall_InappPurchaseFail(NativeEnv* env, NativeClass* cls,
                                                             int code);
void Java_com_tesdor_Brackwater_NativeCall_CouponResultSuccess(NativeEnv* env, NativeClass* cls,
                                                               int result);
void Java_com_tesdor_Brackwater_NativeCall_AdpopupResult(NativeEnv* env, NativeClass* cls);
void Java_com_tesdor_Brackwater_NativeCall_InappRestoreData(NativeEnv* env, NativeClass* cls,
                                                            NativeTextArray ids,
                                                            NativeTextArray receipts,
                                                            NativeTextArray signatures);

}  // extern "C"

// Installs plat::NativeEntryPoints that call the functions above.
void InstallNativeCallbacks();
