#include "core/data_manager.h"

#include "engine/director.h"

DataManager* DataManager::dataManager = nullptr;

DataManager* DataManager::getInstance() {
    if (dataManager == nullptr) {
        // Keeps the creator's reference for the life of the app.
        dataManager = new DataManager();
        dataManager->init();
    }
    return dataManager;
}

DataManager::DataManager() = default;

DataManager::~DataManager() {
    // A pending retry of the download steps (app/data_manager_download.cpp).
    eng::Director::Instance().getScheduler().unscheduleAll(static_cast<const void*>(this));
    if (dataManager == this) {
        dataManager = nullptr;
    }
}
