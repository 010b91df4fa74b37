/*
 * Keeps one replaceable sink and passes the flag to it at once; nothing is remembered, so a sink
 * installed later misses earlier values.
 */
#include "core/user_data_hooks.h"

#include <utility>

namespace {

PushEventFlagSink& InstalledSink() {
    static PushEventFlagSink sink;
    return sink;
}

}  // namespace

void SetPushEventFlag(bool on) {
    const PushEventFlagSink& sink = InstalledSink();
    if (sink) {
        sink(on);
    }
}

PushEventFlagSink SetPushEventFlagSink(PushEventFlagSink sink) {
    PushEventFlagSink previous = std::move(InstalledSink());
    InstalledSink() = std::move(sink);
    return previous;
}
