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
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"

// The request queue's records (app/server_action.h).
struct HttpPayload;
struct HttpResultData;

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

    // What the version check hands to its result callback.
    enum VersionCheckResult : int {
        NetworkError = 0,
        ClientUpdate = 1,  // the server names a newer client
        ServerClosed = 2,
        DataReady = 3,
    };

    // Version files in the writable folder, written whole without a line end.
    static constexpr const char* kDBVersionFile = "dbver.dat";
    static constexpr const char* kResVersionFile = "resver.dat";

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

    // Retries of a failed download, event data or resource list wait, so that
    // a fault on the server side is not hammered: the first retry after
    // kRetryFirstDelay seconds, each next one twice as long, at most
    // kRetryMaxDelay. A file that fails kMaxFileFailures times in a row ends
    // the check with NetworkError; a success starts the counts again.
    static constexpr float kRetryFirstDelay = 0.5f;
    static constexpr float kRetryMaxDelay = 30.0f;
    static constexpr int kMaxFileFailures = 3;
    int failuresInARow = 0;  // of the current step
    // Seconds before the retry after `failures` failures in a row (1 or more).
    static float RetryDelay(int failures);

    // ---- user data and event data ----
    // The answers of "Get_Userdata" and "Get_Eventdata" into GameData: the
    // account and the player records, and the event values of the balance
    // values. Linking and every derived value follow with GameData::InitData.
    // A body that is not one JSON object is reported and changes nothing
    // (false); a member of the wrong type is reported and reads as missing.
    bool ParseUserData(const std::string& text);
    bool ParseEventData(const std::string& text);
    // ---- end of user data and event data ----

    // ---- version check and content download (app/data_manager_download.cpp) ----
    // These talk to the request queue and the download transport, which live
    // in app/, so they are defined there and only the app links them.
    //
    // Asks the server for the current versions and brings the share data and
    // the resources up to date; `callback` (replacing a stored one) receives
    // one VersionCheckResult.
    void StartVersionCheckAndDownload(std::function<void(int)> callback);
    // Fetches the event data; `callback` runs once it is read.
    void StartDownloadEvent(std::function<void()> callback);
    // "(done/count)" of the current resource list.
    std::string getDownloadProgressString() const;

    // The steps of the machine.
    void ChangeState(State next);
    void CheckVersions(const std::string& text);
    void NetworkEndCallback(HttpResultData result);
    void DoNetwork(int action, std::unique_ptr<HttpPayload> payload);
    void StartDownloadShare(std::function<void()> callback);
    void StartDownloadRes(std::function<void()> callback);
    void ParseResourceList(std::vector<std::string>& names, const std::string& text);
    void DownloadResource();
    void DownloadCallback(bool ok, DownloadResourceType type);
    void ResultCallback(int result);
    void LoadLocalVersion();
    void SaveLocalDBVersion();
    void SaveLocalResVersion();
    // Runs `retry` after the delay for one more failure in a row.
    void RetryLater(std::function<void()> retry);
    // A step succeeded, or a new one starts: no failures, no pending retry.
    void ResetRetries();

    // Whether the version text `server` is above `local` in byte-wise text
    // order: the first differing byte decides, and a text that starts with
    // the whole shorter one is the greater.
    static bool IsNewerVersionText(const std::string& server, const std::string& local);
    // ---- end of version check and content download ----
};
