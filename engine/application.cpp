/*
 * Guards the application's life with flags: launch and destroy each pass once, background and
 * foreground calls take turns in between, and each flag is set before its hook runs, so a hook
 * that repeats its own call does nothing.
 */
#include "engine/application.h"

#include "engine/director.h"
#include "engine/log.h"

namespace eng {
namespace {

Application* g_application = nullptr;

}  // namespace

Application::Application() {
    if (g_application != nullptr) {
        Log("Application: a second application object replaces the first");
    }
    g_application = this;
}

Application::~Application() {
    // An object that was replaced must not clear the pointer to its successor.
    if (g_application == this) {
        g_application = nullptr;
    }
}

Application* Application::getInstance() {
    return g_application;
}

bool Application::launch() {
    if (launched_ || destroyed_) {
        return false;
    }
    // Stays set when onLaunch() fails, so a second launch() is refused.
    launched_ = true;
    return onLaunch();
}

void Application::enterBackground() {
    if (!launched_ || destroyed_ || inBackground_) {
        return;
    }
    inBackground_ = true;
    onEnterBackground();
}

void Application::enterForeground() {
    if (!launched_ || destroyed_ || !inBackground_) {
        return;
    }
    inBackground_ = false;
    onEnterForeground();
}

void Application::destroy() {
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    Director::Instance().end();
    onDestroy();
}

}  // namespace eng
