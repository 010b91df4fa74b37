#pragma once
// Extra test data for the user-data reader, the play counters, the money
// rules and the battle party, on top of tests/support/design_fixture.h:
// server answers as JSON text that match the design fixture, and recorders
// of what the rules hand to the application (analytics events, the
// event-notification flag).
#include <string>
#include <vector>

#include "core/app_hooks.h"
#include "core/user_data_hooks.h"

namespace fixture {

// A "Get_Userdata" answer for the design fixture's player: every account
// member, the Knight (battle slot 1, grade 2) and the Archer (reserve), their
// masteries 101, 102 and 201, the Sword worn by the Knight and the Club,
// stones of both kinds, daily quests 1 to 6, world stage 1-1, statue 1 and
// raid rewards of grades 0 to 2 (the values are in the .cpp file).
std::string SampleUserDataJson();

// A "Get_Eventdata" answer with every member and two events.
std::string SampleEventDataJson();

// Records the analytics events sent while it lives.
class EventRecorder {
public:
    struct Event {
        int type;
        std::string a;
        std::string b;
    };
    EventRecorder();
    ~EventRecorder();
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    const std::vector<Event>& events() const { return events_; }

private:
    std::vector<Event> events_;
    AnalyticsSink previous_;
};

// Records the event-notification flags handed over while it lives.
class PushFlagRecorder {
public:
    PushFlagRecorder();
    ~PushFlagRecorder();
    PushFlagRecorder(const PushFlagRecorder&) = delete;
    PushFlagRecorder& operator=(const PushFlagRecorder&) = delete;

    const std::vector<bool>& flags() const { return flags_; }

private:
    std::vector<bool> flags_;
    PushEventFlagSink previous_;
};

}  // namespace fixture
