#include "core/data_manager.h"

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
    if (dataManager == this) {
        dataManager = nullptr;
    }
}
