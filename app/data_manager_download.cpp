// DataManager's version check and content download: a small state machine
// driven by server answers and download completions. It lives in app/
// because it queues requests on Network and downloads through it.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <rapidjson/document.h>

#include "app/document.h"
#include "app/network.h"
#include "app/server_action.h"
#include "core/data_manager.h"
#include "core/share_data_reader.h"
#include "engine/director.h"
#include "engine/log.h"

namespace {

// "Version_Check" answered with this: the server is closed.
constexpr int kResultServerClosed = 16;

// The scheduler key of the pending retry.
constexpr const char* kRetryKey = "DataManager.retry";

std::string TextMember(const rapidjson::Value& root, const char* key) {
    if (!root.IsObject()) {
        return std::string();
    }
    auto it = root.FindMember(key);
    if (it == root.MemberEnd() || !it->value.IsString()) {
        return std::string();
    }
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

int IntMember(const rapidjson::Value& root, const char* key) {
    if (!root.IsObject()) {
        return 0;
    }
    auto it = root.FindMember(key);
    return it != root.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}

// The leading decimal integer of the text, 0 when there is none; clamped to
// the int range.
int LeadingInt(const std::string& text) {
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// Answers and download completions look the manager up when they arrive, so
// that one arriving after the app's shutdown reaches nobody.
void WithManager(const std::function<void(DataManager&)>& fn) {
    if (DataManager::dataManager != nullptr) {
        fn(*DataManager::dataManager);
    }
}

}  // namespace

void DataManager::StartVersionCheckAndDownload(std::function<void(int)> callback) {
    ResetRetries();
    resultCallback = std::move(callback);
    ChangeState(State::VersionCheck);
}

void DataManager::StartDownloadEvent(std::function<void()> callback) {
    ResetRetries();
    stepCallback = std::move(callback);
    DoNetwork(ServerAction::Get_Eventdata, nullptr);
}

std::string DataManager::getDownloadProgressString() const {
    char text[32];
    std::snprintf(text, sizeof(text), "(%d/%d)", doneCount, fileCount);
    return text;
}

void DataManager::ChangeState(State next) {
    state = next;
    switch (next) {
        case State::VersionCheck:
            DoNetwork(ServerAction::Version_Check, nullptr);
            break;
        case State::ClientCheck:
            if (needClientUpdate) {
                ResultCallback(ClientUpdate);
            } else {
                ChangeState(State::ShareDataCheck);
            }
            break;
        case State::ShareDataCheck:
            if (needShareData) {
                StartDownloadShare([this] { ChangeState(State::ResourceCheck); });
            } else {
                ParseShareData();
                ChangeState(State::ResourceCheck);
            }
            break;
        case State::ResourceCheck:
            if (needResources) {
                StartDownloadRes([this] { ChangeState(State::Finish); });
            } else {
                ChangeState(State::Finish);
            }
            break;
        case State::Finish:
            ResultCallback(DataReady);
            break;
        default:
            break;
    }
}

bool DataManager::IsNewerVersionText(const std::string& server, const std::string& local) {
    // std::string compares its bytes as unsigned char, the shorter text first
    // on a common start.
    return server.compare(local) > 0;
}

void DataManager::CheckVersions(const std::string& text) {
    LoadLocalVersion();
    needClientUpdate = false;
    needShareData = false;
    needResources = false;

    rapidjson::Document answer;
    answer.Parse(text.c_str(), text.size());
    const rapidjson::Value& root = answer;
    bool parsed = !answer.HasParseError();
    client = parsed ? TextMember(root, "client") : std::string();
    DB = parsed ? TextMember(root, "DB") : std::string();
    resource = parsed ? IntMember(root, "resource") : 0;
    share_checksum = parsed ? TextMember(root, "share_checksum") : std::string();

    needClientUpdate = IsNewerVersionText(client, localClientVersion);
    if (DB != localDBVersion) {
        needShareData = true;
    } else {
        std::string local = Document::LoadFile(kShareDataFileName);
        needShareData = local.empty() || Document::CreateHash(local) != share_checksum;
    }
    needResources = resource > localResourceVersion;
    ChangeState(State::ClientCheck);
}

void DataManager::NetworkEndCallback(HttpResultData result) {
    bool failed = result.errorText.has_value() || result.resultCode == ResultCode::NotJson ||
                  result.resultCode == ResultCode::NoApply24;
    switch (result.action) {
        case ServerAction::Version_Check: {
            // Results 0 and 2 leave the callback stored: the next start
            // replaces it. A copy is called, so that it may do so at once.
            // A code the check does not know is a failed check too, so that
            // the title offers its retry instead of waiting for good.
            std::function<void(int)> callback = resultCallback;
            if (!failed && result.resultCode == ResultCode::Success) {
                CheckVersions(result.body);
            } else if (!failed && result.resultCode == kResultServerClosed) {
                if (callback) {
                    callback(ServerClosed);
                }
            } else if (callback) {
                callback(NetworkError);
            }
            break;
        }
        case ServerAction::Get_Eventdata: {
            // An error answer holds no event values: asked for again rather
            // than read as all zeros.
            if (failed || result.resultCode != ResultCode::Success) {
                RetryLater([this] { DoNetwork(ServerAction::Get_Eventdata, nullptr); });
                break;
            }
            ResetRetries();
            state = State::Stopped;
            ParseEventData(result.body);
            std::function<void()> callback = std::move(stepCallback);
            stepCallback = nullptr;
            if (callback) {
                callback();
            }
            break;
        }
        case ServerAction::Get_Resource_List: {
            // An error answer is no list: asked for again, like a failed
            // transfer, so that nothing is marked as downloaded.
            if (failed || result.resultCode != ResultCode::Success) {
                RetryLater([this] { StartDownloadRes(std::move(stepCallback)); });
                break;
            }
            ResetRetries();
            ParseResourceList(fileNames, result.body);
            DownloadResource();
            break;
        }
        default:
            break;
    }
}

void DataManager::DoNetwork(int action, std::unique_ptr<HttpPayload> payload) {
    Network::getInstance()->AddQueue(
        action, std::move(payload),
        [](HttpResultData result) {
            WithManager([&](DataManager& m) { m.NetworkEndCallback(std::move(result)); });
        },
        Document::getInstance()->getCurrentSceneType());
}

void DataManager::StartDownloadShare(std::function<void()> callback) {
    eng::Log("----> share data init start");
    stepCallback = std::move(callback);
    Network::getInstance()->DownloadData(kShareDataFileName, share_checksum, false, [](bool ok) {
        WithManager(
            [&](DataManager& m) { m.DownloadCallback(ok, DownloadResourceType::ShareFile); });
    });
}

void DataManager::StartDownloadRes(std::function<void()> callback) {
    stepCallback = std::move(callback);
    auto payload = std::make_unique<HttpPayload>();
    payload->ints.push_back(localResourceVersion);
    DoNetwork(ServerAction::Get_Resource_List, std::move(payload));
}

void DataManager::ParseResourceList(std::vector<std::string>& names, const std::string& text) {
    fileCount = 0;
    doneCount = 0;
    // A new list replaces what is left of an earlier one, so that names and
    // checksums stay paired with the counts.
    names.clear();
    fileChecksums.clear();
    rapidjson::Document answer;
    answer.Parse(text.c_str(), text.size());
    if (answer.HasParseError() || !answer.IsObject()) {
        return;
    }
    auto files = answer.FindMember("file");
    if (files == answer.MemberEnd() || !files->value.IsArray()) {
        return;
    }
    for (const rapidjson::Value& element : files->value.GetArray()) {
        // The transport accepts a file only against its checksum: an element
        // without a text name and a text checksum cannot be fetched.
        if (!element.IsObject() || !element.HasMember("name") || !element["name"].IsString() ||
            !element.HasMember("checksum") || !element["checksum"].IsString()) {
            eng::Log("Resource list: an element without a text name and checksum is skipped");
            continue;
        }
        names.emplace_back(element["name"].GetString(), element["name"].GetStringLength());
        fileChecksums.emplace_back(element["checksum"].GetString(),
                                   element["checksum"].GetStringLength());
        ++fileCount;
    }
}

void DataManager::DownloadResource() {
    if (doneCount < fileCount && static_cast<size_t>(doneCount) < fileNames.size()) {
        Network::getInstance()->DownloadData(
            fileNames[doneCount], fileChecksums[doneCount], true, [](bool ok) {
                WithManager([&](DataManager& m) {
                    m.DownloadCallback(ok, DownloadResourceType::ResourceArchive);
                });
            });
        return;
    }
    fileNames.clear();
    fileChecksums.clear();
    if (state == State::ResourceCheck) {
        SaveLocalResVersion();
    }
    state = State::Stopped;
    std::function<void()> callback = std::move(stepCallback);
    stepCallback = nullptr;
    if (callback) {
        callback();
    }
}

void DataManager::DownloadCallback(bool ok, DownloadResourceType type) {
    if (!ok && failuresInARow + 1 >= kMaxFileFailures) {
        // The same file keeps failing (a digest the server's file does not
        // have, a broken link): the check ends as a network error, and the
        // title's retry starts a fresh check, which reads the digest again.
        eng::Log("Download Error - %d failures in a row, the check ends", kMaxFileFailures);
        ResetRetries();
        stepCallback = nullptr;
        fileNames.clear();
        fileChecksums.clear();
        ResultCallback(NetworkError);
        return;
    }
    if (type == DownloadResourceType::ShareFile) {
        if (!ok) {
            RetryLater([this] { StartDownloadShare(std::move(stepCallback)); });
            return;
        }
        ResetRetries();
        ParseShareData();
        SaveLocalDBVersion();
        std::function<void()> callback = std::move(stepCallback);
        stepCallback = nullptr;
        if (callback) {
            callback();
        }
        return;
    }
    if (!ok) {
        RetryLater([this] { DownloadResource(); });
        return;
    }
    ResetRetries();
    ++doneCount;
    DownloadResource();
}

float DataManager::RetryDelay(int failures) {
    float delay = kRetryFirstDelay;
    for (int i = 1; i < failures && delay < kRetryMaxDelay; ++i) {
        delay *= 2.0f;
    }
    return delay < kRetryMaxDelay ? delay : kRetryMaxDelay;
}

void DataManager::RetryLater(std::function<void()> retry) {
    ++failuresInARow;
    float delay = RetryDelay(failuresInARow);
    eng::Log("Retry %d in %.1f s", failuresInARow, static_cast<double>(delay));
    // A copy runs: the retry may schedule the next one under the same key.
    // Scheduled for the manager as a plain owner: it is never in a scene, and
    // the scheduler pauses what belongs to a node that is not running.
    eng::Director::Instance().getScheduler().scheduleOnce(
        static_cast<const void*>(this), kRetryKey,
        [retry = std::move(retry)](float) {
            std::function<void()> run = retry;
            run();
        },
        delay);
}

void DataManager::ResetRetries() {
    failuresInARow = 0;
    eng::Director::Instance().getScheduler().unschedule(static_cast<const void*>(this), kRetryKey);
}

void DataManager::ResultCallback(int result) {
    std::function<void(int)> callback = std::move(resultCallback);
    resultCallback = nullptr;
    if (callback) {
        callback(result);
    }
    ChangeState(State::Stopped);
}

void DataManager::LoadLocalVersion() {
    if (Document::isFileExist(kDBVersionFile)) {
        localDBVersion = Document::LoadFile(kDBVersionFile);
    }
    if (Document::isFileExist(kResVersionFile)) {
        localResourceVersion = LeadingInt(Document::LoadFile(kResVersionFile));
    }
}

void DataManager::SaveLocalDBVersion() {
    localDBVersion = DB;
    Document::SaveFile(kDBVersionFile, DB);
}

void DataManager::SaveLocalResVersion() {
    localResourceVersion = resource;
    Document::SaveFile(kResVersionFile, std::to_string(resource));
}
