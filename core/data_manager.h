#pragma once
// DataManager: brings the local design data and resources up to date with the
// game server before login (version check, share data and resource
// downloads), reads the design and player data into GameData, and owns the
// local version files "dbver.dat" and "resver.dat".
//
// A singleton made on first use. It is an engine node so that it can run
// actions and schedules, but it is never put into a scene; the app's shutdown
// deletes it (`delete DataManager::dataManager`, which clears the pointer).
#include <functional>
#include <string>
#include <vector>

#include "engine/node.h"

class DataManager : public eng::Node {
public:
    enum class State : int {
        Stopped = 0,
        VersionCheck = 1,
        ClientCheck = 2,
        ShareDataCheck = 3,
        ResourceCheck = 4,
        Finish = 5,
    };

    enum class DownloadResourceType : int {
        ShareFile = 0,        // "ShareData.json"
        ResourceArchive = 1,  // one archive of the resource list
    };

    static DataManager* dataManager;
    static DataManager* getInstance();

    DataManager();
    ~DataManager() override;

    // Design data readers (core/share_data_reader.cpp, core/local_data_reader.cpp).
    // "ShareData.json" from the writable folder into GameData's tables and
    // balance values.
    void ParseShareData();
    // The eighteen local tables under "data/" into GameData's tables.
    void ParseLocalData();

    int fileCount = 1;                        // files in the current resource list
    int doneCount = 0;                        // files of that list downloaded so far
    std::string client;                       // client version named by the server
    std::string localClientVersion = "2.01";  // this client's version
    std::string DB;                           // design-data version named by the server
    std::string localDBVersion;               // version of the local "ShareData.json"
    int resource = 0;                         // resource version named by the server
    int localResourceVersion = 0;             // resource version on the device
    State state = State::Stopped;
    std::vector<std::string> fileNames;       // archives to download
    std::vector<std::string> fileChecksums;   // SHA-1 text of each, same position
    std::function<void(int)> resultCallback;  // receives the final result
    std::string share_checksum;               // SHA-1 text of "ShareData.json"
    std::function<void()> stepCallback;       // continues after a download step
    bool needClientUpdate = false;
    bool needShareData = false;
    bool needResources = false;

    // ---- user data and event data ----
    // The answers of "Get_Userdata" and "Get_Eventdata" into GameData: the
    // account and the player records, and the event values of the balance
    // values. Linking and every derived value follow with GameData::InitData.
    // A body that is not one JSON object is reported and changes nothing
    // (false); a member of the wrong type is reported and reads as missing.
    bool ParseUserData(const std::string& text);
    bool ParseEventData(const std::string& text);
    // ---- end of user data and event data ----
};
