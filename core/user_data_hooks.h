#pragma once
// The user data carries the player's event-notification choice ("push_on"),
// which the application controller keeps. The reader hands it over through
// this hook; the application installs the sink when it starts, tests install
// a recorder. Until one is installed the flag goes nowhere.
//
// Main thread only.
#include <functional>

using PushEventFlagSink = std::function<void(bool on)>;

void SetPushEventFlag(bool on);
// Installs the sink and returns the previous one; an empty sink drops the flag.
PushEventFlagSink SetPushEventFlagSink(PushEventFlagSink sink);
