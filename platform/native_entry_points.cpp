/*
 * Keeps one program-wide set of hooks behind a mutex, replaced whole and read as a copy, so
 * callers can run a hook after the lock is released.
 */
#include "platform/native_entry_points.h"

#include <mutex>
#include <utility>

namespace plat {
namespace {

std::mutex& HooksMutex() {
    static std::mutex m;
    return m;
}

NativeEntryPoints& Hooks() {
    static NativeEntryPoints hooks;
    return hooks;
}

}  // namespace

void SetNativeEntryPoints(NativeEntryPoints hooks) {
    std::lock_guard<std::mutex> lock(HooksMutex());
    Hooks() = std::move(hooks);
}

NativeEntryPoints GetNativeEntryPoints() {
    std::lock_guard<std::mutex> lock(HooksMutex());
    return Hooks();
}

}  // namespace plat
