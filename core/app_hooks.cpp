/*
 * Holds the replaceable clock and analytics sink behind the free functions the game rules call.
 * Each lives in a function-local static, built on first use, so installing one works even during
 * static initialisation.
 */
#include "core/app_hooks.h"

#include <ctime>
#include <utility>

namespace {

ClientClock& InstalledClock() {
    static ClientClock clock;
    return clock;
}

AnalyticsSink& InstalledSink() {
    static AnalyticsSink sink;
    return sink;
}

}  // namespace

int GetCurrentClientTime() {
    const ClientClock& clock = InstalledClock();
    if (clock) {
        return clock();
    }
    return static_cast<int>(std::time(nullptr));
}

ClientClock SetClientClock(ClientClock clock) {
    // A moved-from function has an unspecified state, so the slot is assigned again at once.
    ClientClock previous = std::move(InstalledClock());
    InstalledClock() = std::move(clock);
    return previous;
}

void EventTracking(int type, const std::string& a, const std::string& b) {
    const AnalyticsSink& sink = InstalledSink();
    if (sink) {
        sink(type, a, b);
    }
}

AnalyticsSink SetAnalyticsSink(AnalyticsSink sink) {
    AnalyticsSink previous = std::move(InstalledSink());
    InstalledSink() = std::move(sink);
    return previous;
}
