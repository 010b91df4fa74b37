/*
 * Runs an HTTP server on its own thread that answers form POSTs as numbered account actions, GETs
 * as files from the seed folder, and one control path that scripts injected faults. An action goes
 * from ServeAction, which reads the form and plays any fault, to Dispatch, which checks it and
 * either answers from the seed data or works on a copy of the account, committed only on success.
 * The seed data and accounts share the mutex `state`, so LoadSeed can replace the seed while
 * requests run. Start must load the seed and open the store before it installs accounts, binds and
 * listens.
 */
#include "server/game_server.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "core/sha1.h"
#include "server/account_store.h"
#include "server/design_rules.h"
#include "server/game_actions.h"
#include "server/seed_content.h"

namespace bwserver {

namespace {

const char kControlPath[] = "/__control";
const char kJsonType[] = "application/json";

std::string AddressText(const sockaddr_storage& address) {
    // Zeroed, so a socket of any other family gives an empty text instead of reading an unset
    // buffer.
    char text[INET6_ADDRSTRLEN] = {0};
    if (address.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
    }
    return text;
}

int PortOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    }
    // No real port is negative, so a socket of another family (a Unix one, say) can never match a
    // connection's port.
    return -1;
}

// The HTTP library offers no way to drop a connection from a handler, so the
// handler finds its own socket by the connection's two end points and shuts
// it down; the library then closes it without having sent a byte.
bool DropConnection(const httplib::Request& req) {
    // Linux lists each open descriptor of the process here as an entry named by its number. Where
    // the folder cannot be opened the search fails, and the caller's 500 goes out instead.
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr) {
        return false;
    }
    bool dropped = false;
    while (struct dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", where strtol consumes nothing, and the descriptor that is reading
        // this very listing.
        if (end == entry->d_name || *end != '\0' || fd == ::dirfd(fds)) {
            continue;
        }
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t local_len = sizeof local;
        socklen_t peer_len = sizeof peer;
        // Ordinary files and pipes fail the first call and the listening socket, having no peer,
        // fails the second, so only connected sockets are compared below.
        if (::getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &local_len) !=
                0 ||
            ::getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peer_len) !=
                0) {
            continue;
        }
        // The local port is the same for all the server's connections; the peer's port and address
        // single out this one. A client socket living in the same process has the two ports the
        // other way round, so it is not taken for the server's end.
        if (PortOf(local) == req.local_port && PortOf(peer) == req.remote_port &&
            AddressText(peer) == req.remote_addr) {
            ::shutdown(static_cast<int>(fd), SHUT_RDWR);
            dropped = true;
            break;
        }
    }
    ::closedir(fds);
    // False means nothing was shut down, and the response set by the handler is sent as usual.
    return dropped;
}

bool IsLoopback(const std::string& address) {
    return address == "127.0.0.1" || address == "::1" || address.rfind("127.", 0) == 0 ||
           address == "::ffff:127.0.0.1";
}

std::string ResultAnswer(int code) {
    return "{\"result\":" + std::to_string(code) + "}";
}

// A new account's clocks start now: stamina regrowth, away time, the age of
// its mails and what its mines have dug.
void StartAccountClocks(JsonDocument& seed, long long now) {
    auto& alloc = seed.GetAllocator();
    // LoadSeed only checks that new_account.json is an object, so "user" may be absent here. It
    // has to exist before the loop below, because RapidJSON's operator[] asserts on a missing
    // member.
    if (!seed.HasMember("user") || !seed["user"].IsObject()) {
        JsonValue user(rapidjson::kObjectType);
        SetValue(seed, "user", user, alloc);
    }
    for (const char* key : {"last_login", "last_battle", "last_stamina_time"}) {
        SetInt(seed["user"], key, static_cast<int>(now), alloc);
    }
    if (JsonValue* mail = GetArray(seed, "post")) {
        for (auto& m : mail->GetArray()) {
            // Entries that are not objects are left as they are, since a member cannot be set on
            // them.
            if (m.IsObject()) {
                SetInt(m, "register_date", static_cast<int>(now), alloc);
            }
        }
    }
    if (JsonValue* mines = GetArray(seed, "mine")) {
        for (auto& m : mines->GetArray()) {
            if (m.IsObject()) {
                SetInt(m, "update_time", static_cast<int>(now), alloc);
            }
        }
    }
    SetInt64Text(seed, "quest_day", QuestDayKey(now), alloc);
}

}  // namespace

// All state of one server. The handlers read `options` without a lock, so it must not change once
// the server runs.
struct GameServer::Impl {
    explicit Impl(ServerOptions o) : options(std::move(o)) {}

    ServerOptions options;
    httplib::Server http;
    std::thread thread;
    // Set just before the listening thread starts and cleared after it has been joined; atomic
    // because IsRunning may be asked from another thread.
    std::atomic<bool> running{false};
    // The port really bound, which differs from options.port when that is 0 (any free port).
    int port = 0;
    // Not covered by `state`: handler threads and the public fault methods use it directly, so any
    // locking has to be inside FaultPlan.
    FaultPlan faults;

    // seed and accounts, guarded by `state`
    mutable std::mutex state;
    AccountStore store;
    DesignRules rules;
    JsonDocument new_account;
    JsonDocument event_data;
    std::string client_version = "2.01";
    std::string db_version = "1";
    std::vector<ArchiveEntry> archives;

    // Separate from `state` because Log is called while `state` is held, in Dispatch for one; with
    // a single non-recursive mutex that would deadlock.
    std::mutex log_mutex;

    // The callback runs with log_mutex held and sometimes with `state` held too. It must therefore
    // not cause another Log or call ReadAccount, ReadAccountByLogin or ReloadSeed, which would
    // wait on a lock its own thread already has.
    void Log(const std::string& line) {
        if (options.log) {
            std::lock_guard<std::mutex> lock(log_mutex);
            options.log(line);
        }
    }

    long long Now() const {
        long long utc =
            options.utc_clock ? options.utc_clock() : static_cast<long long>(std::time(nullptr));
        // Pinning works on UTC seconds, so it comes before the conversion to the game's clock
        // scale; every time handed to the actions has gone through both steps.
        if (options.pinned_clock) {
            utc = PinnedNow(*options.pinned_clock, utc);
        }
        return ClientScaleTime(utc);
    }

    bool LoadSeed(std::string* error);
    bool InstallAccountSeeds(std::string* error);
    void Routes();
    void ServeAction(const std::string& body, httplib::Response& res, const httplib::Request& req);
    void ServeDownload(const httplib::Request& req, httplib::Response& res);
    void ServeControl(const httplib::Request& req, httplib::Response& res);
    std::string Dispatch(int action, const std::string& data, const std::string& hash,
                         bool has_hash, bool wrong_checksum, int* result);
    std::string FaultList() const;
};

// Reads everything into locals first and swaps it in at the end, so a failed load leaves the
// earlier seed in force. new_account.json and the manifest are required; the other three files are
// replaced by defaults with a warning.
bool GameServer::Impl::LoadSeed(std::string* error) {
    const std::string& seed = options.seed_dir;
    std::string text;
    JsonDocument account_seed;
    if (!ReadWholeFile(seed + "/new_account.json", &text) || !ParseJson(text, account_seed) ||
        !account_seed.IsObject()) {
        *error = "the seed folder needs new_account.json (a JSON object): " + seed;
        return false;
    }
    std::string manifest_error;
    std::vector<ArchiveEntry> manifest;
    if (!LoadManifest(seed, &manifest, &manifest_error)) {
        *error = manifest_error;
        return false;
    }

    JsonDocument versions;
    std::string client = "2.01";
    std::string db = "1";
    if (ReadWholeFile(seed + "/version.json", &text) && ParseJson(text, versions) &&
        versions.IsObject()) {
        client = GetText(versions, "client");
        db = GetText(versions, "DB");
    } else {
        Log("warning: no readable version.json in the seed folder; client 2.01, DB 1");
    }

    JsonDocument events;
    if (!ReadWholeFile(seed + "/event_data.json", &text) || !ParseJson(text, events) ||
        !events.IsObject()) {
        Log("warning: no readable event_data.json in the seed folder; empty event data");
        // Must be an object even when the file is missing, because Get_Eventdata walks its members
        // with GetObject.
        events.SetObject();
    }

    JsonDocument share;
    // A missing file and a malformed one both give the rules an empty object, but they differ for
    // the client: the version check sends an empty checksum for the first and still hashes the raw
    // bytes of the second.
    if (!ReadWholeFile(seed + "/ShareData.json", &text)) {
        Log("warning: the seed folder has no ShareData.json: the version check names a file "
            "that cannot be downloaded");
        share.SetObject();
    } else if (!ParseJson(text, share) || !share.IsObject()) {
        Log("warning: ShareData.json is not a JSON object; costs and rewards from it are 0");
        share.SetObject();
    }

    // Taken only now, so that running requests do not wait for the file reading above. A request
    // sees either the whole old seed or the whole new one.
    std::lock_guard<std::mutex> lock(state);
    new_account.Swap(account_seed);
    event_data.Swap(events);
    // Has to follow the swap of event_data, as it is given the member and would otherwise read the
    // previous events.
    rules.Load(&share, &event_data);
    archives = manifest;
    client_version = client;
    db_version = db;
    return true;
}

// Needs the store open, since it looks up each login there. It stops at the first bad seed;
// accounts created before that one stay in the store.
bool GameServer::Impl::InstallAccountSeeds(std::string* error) {
    long long now = Now();
    for (const AccountSeed& seed : options.account_seeds) {
        if (seed.login_id.empty()) {
            *error = "an account seed needs a login id";
            return false;
        }
        std::string text;
        JsonDocument doc;
        if (!ReadWholeFile(seed.file, &text)) {
            *error = "cannot read the account seed " + seed.file;
            return false;
        }
        // Stricter than for new_account.json: a seed without a "user" object is refused here, not
        // completed by StartAccountClocks.
        if (!ParseJson(text, doc) || !doc.IsObject() || !doc.HasMember("user") ||
            !doc["user"].IsObject()) {
            *error =
                "the account seed " + seed.file + " is not an account (an object with \"user\")";
            return false;
        }
        std::string key = AccountStore::LoginKey(seed.login_id);
        // Locked for each seed separately, after its file is read. The Account pointers from the
        // store are used only while this is held.
        std::lock_guard<std::mutex> lock(state);
        // This also settles two seeds with the same login in one list: the first is installed, the
        // second finds its account and is skipped.
        if (Account* existing = store.FindByLoginKey(key)) {
            // A data folder in use keeps its player's progress.
            Log("account seed " + seed.file + ": the login has account " +
                std::to_string(existing->uuid) + " already; kept as it is");
            continue;
        }
        // Overwrites the times saved in the seed file, so an account exported long ago does not
        // arrive with a long absence to make up for.
        StartAccountClocks(doc, now);
        Account* account = store.Create(key, doc, error);
        if (account == nullptr) {
            *error = "cannot save the account of " + seed.file + ": " + *error;
            return false;
        }
        Log("account seed " + seed.file + " installed as account " + std::to_string(account->uuid));
    }
    return true;
}

std::string GameServer::Impl::FaultList() const {
    JsonDocument doc;
    doc.SetObject();
    JsonValue list(rapidjson::kArrayType);
    for (const Fault& f : faults.List()) {
        JsonValue item;
        FaultToJson(f, item, doc.GetAllocator());
        // PushBack moves the value, leaving `item` null, so the item must be built with the same
        // document's allocator as the list it joins.
        list.PushBack(item, doc.GetAllocator());
    }
    doc.AddMember("faults", list, doc.GetAllocator());
    return ToJson(doc);
}

// Returns the answer's JSON text and sets *result to its code for the log. The checks run from
// cheap to costly: known action, hash, JSON, then the account. Apart from Version_Check,
// Get_Eventdata, Get_Resource_List and Login, actions go through RunAccountAction on a working
// copy.
std::string GameServer::Impl::Dispatch(int action, const std::string& data, const std::string& hash,
                                       bool has_hash, bool wrong_checksum, int* result) {
    *result = kResultOk;
    if (ActionName(action).empty()) {
        *result = kResultUnknownAction;
        return ResultAnswer(*result);
    }
    // The hash covers the `data` text exactly as received, so it is checked before parsing; JSON
    // written out again could differ in spacing and no longer match. A missing hash gives the same
    // code as a wrong one.
    if (IsHashedAction(action) && (!has_hash || !SameHash(hash, RequestHash(data, options.salt)))) {
        *result = kResultBadHash;
        return ResultAnswer(*result);
    }
    JsonDocument request;
    if (action == 1 || action == 8) {
        request.SetObject();  // sent without data
    } else if (!ParseJson(data, request) || !request.IsObject()) {
        *result = kResultBadRequest;
        return ResultAnswer(*result);
    }

    JsonDocument answer;
    answer.SetObject();
    auto& aalloc = answer.GetAllocator();
    SetInt(answer, "result", 0, aalloc);
    // Read once, so the day change, the action and a new account's clocks all use the same moment.
    long long now = Now();

    // Held until the function returns, including file reads and the commit, so actions run one at
    // a time and an Account pointer stays usable throughout. An injected delay sleeps in
    // ServeAction, before this lock, and holds up only its own request.
    std::lock_guard<std::mutex> lock(state);
    switch (action) {
        case 1: {  // Version_Check
            std::string share;
            std::string checksum;
            // Hashed from disk at each check, so the checksum follows the file that a download
            // would deliver. The rules, by contrast, change only when the seed is reloaded.
            if (ReadWholeFile(options.seed_dir + "/ShareData.json", &share)) {
                checksum = SHA1Hex(share);
            }
            if (wrong_checksum) {
                // Hashing the hex text gives another 40 hex digits, so the client meets a mismatch
                // and not a malformed value.
                checksum = SHA1Hex(checksum);  // well-formed, and wrong
            }
            SetText(answer, "client", client_version, aalloc);
            SetText(answer, "DB", db_version, aalloc);
            SetInt(answer, "resource", LatestResourceVersion(archives), aalloc);
            SetText(answer, "share_checksum", checksum, aalloc);
            return ToJson(answer);
        }
        case 8: {  // Get_Eventdata
            for (const auto& m : event_data.GetObject()) {
                // A deep copy into the answer's allocator: event_data is shared by later requests
                // and must not have its values moved out.
                JsonValue copy(m.value, aalloc);
                SetValue(answer, m.name.GetString(), copy, aalloc);
            }
            return ToJson(answer);
        }
        case 30: {  // Get_Resource_List
            int version = GetInt(request, "version");
            JsonValue files(rapidjson::kArrayType);
            for (const ArchiveEntry& entry : archives) {
                // Lists only what is newer than the client's version: with version 3, entries of 3
                // or below are skipped and 4 is listed.
                if (entry.version <= version) {
                    continue;
                }
                std::string full;
                std::string bytes;
                std::string reason;
                // A file that cannot be read has no checksum to announce, and the client would
                // fail to download it, so the entry is dropped and the rest of the list still goes
                // out. `reason` is filled by ResolveInside, not by a failed read.
                if (!ResolveInside(options.seed_dir, entry.name, &full, &reason) ||
                    !ReadWholeFile(full, &bytes)) {
                    Log("warning: archive " + entry.name + " of the manifest is missing (" +
                        reason + "); left out of the list");
                    continue;
                }
                JsonValue file(rapidjson::kObjectType);
                SetText(file, "name", entry.name, aalloc);
                SetText(file, "checksum", SHA1Hex(bytes), aalloc);
                files.PushBack(file, aalloc);
            }
            SetValue(answer, "file", files, aalloc);
            return ToJson(answer);
        }
        case 4: {  // Login
            std::string id = GetText(request, "id");
            if (id.empty()) {
                *result = kResultBadArgument;
                return ResultAnswer(*result);
            }
            std::string key = AccountStore::LoginKey(id);
            Account* account = store.FindByLoginKey(key);
            // There is no separate sign-up: the first login with an unknown id creates the
            // account.
            if (account == nullptr) {
                JsonDocument seed;
                // The template is copied because StartAccountClocks writes into the document;
                // otherwise one player's start times would end up in the next player's seed.
                seed.CopyFrom(new_account, seed.GetAllocator());
                StartAccountClocks(seed, now);
                std::string error;
                account = store.Create(key, seed, &error);
                if (account == nullptr) {
                    Log("error: cannot save a new account: " + error);
                    *result = kResultSaveFailed;
                    return ResultAnswer(*result);
                }
            }
            // Asked for new accounts as well, since the seed document itself may carry the member.
            if (GetBool(account->document, "blocked")) {
                *result = 1;
                return ResultAnswer(*result);
            }
            // Sent as text, and read back from text by the account actions below, so no JSON
            // reader can round the 64-bit number.
            SetInt64Text(answer, "uuid", account->uuid, aalloc);
            return ToJson(answer);
        }
        default:
            break;
    }

    long long uuid = 0;
    Account* account = nullptr;
    // A uuid that is missing or not a number leaves `account` null and gets the same answer as an
    // unknown one.
    if (ParseInt64Text(GetText(request, "uuid"), &uuid)) {
        account = store.FindByUuid(uuid);
    }
    if (account == nullptr) {
        *result = kResultUnknownAccount;
        return ResultAnswer(*result);
    }
    JsonDocument work;
    // The day change and the action both work on this copy. If the action fails, the daily resets
    // are dropped with it, and the next request applies them again from the unchanged account.
    work.CopyFrom(account->document, work.GetAllocator());
    ApplyDayChange(work, now, store);
    ActionInput input;
    input.action = action;
    input.request = &request;
    input.now = now;
    input.rules = &rules;
    input.store = &store;
    input.uuid = uuid;
    *result = RunAccountAction(input, work, answer);
    // The action may have filled part of `answer` before failing, so a fresh answer with only the
    // code is sent.
    if (*result != kResultOk) {
        return ResultAnswer(*result);
    }
    std::string error;
    // The success answer is sent only after the commit; if that fails, the client hears of the
    // failure and not of gains that were not kept.
    if (!store.Commit(*account, work, &error)) {
        Log("error: account " + std::to_string(uuid) + " not saved: " + error);
        *result = kResultSaveFailed;
        return ResultAnswer(*result);
    }
    return ToJson(answer);
}

// Handles one game POST: reads the form, plays a matching fault, then lets Dispatch work out the
// answer. Outcomes of Dispatch go out with the normal HTTP status, the error code being in the
// body.
void GameServer::Impl::ServeAction(const std::string& body, httplib::Response& res,
                                   const httplib::Request& req) {
    auto started = std::chrono::steady_clock::now();
    std::map<std::string, std::string> form = ParseForm(body);
    long long action64 = -1;
    int action = -1;
    // The range is checked on the 64-bit value before narrowing, so a huge number cannot wrap into
    // a valid action. Text such as "abc" or "1000" leaves -1, which is refused further down.
    if (form.count("index") != 0 && ParseInt64Text(form["index"], &action64) && action64 >= 0 &&
        action64 < 1000) {
        action = static_cast<int>(action64);
    }
    std::string name = ActionName(action);
    std::string label = name.empty()
                            ? "action " + (action < 0 ? std::string("?") : std::to_string(action))
                            : name + "(" + std::to_string(action) + ")";

    Fault fault;
    bool faulted = faults.Take(action, std::string(), &fault);
    bool wrong_checksum = false;
    if (faulted) {
        // Delay and WrongChecksum leave the switch and the request is still carried out. The cases
        // that return do so before Dispatch, so the account is untouched.
        switch (fault.kind) {
            case FaultKind::Delay:
                std::this_thread::sleep_for(std::chrono::milliseconds(fault.delay_ms));
                break;
            case FaultKind::Drop:
                res.status = 500;  // what goes out if the socket cannot be found
                Log("POST " + label + " -> fault drop: " +
                    (DropConnection(req) ? "connection closed, nothing answered"
                                         : "socket not found, answered 500"));
                return;
            case FaultKind::Http500:
                res.status = 500;
                res.set_content("injected server error", "text/plain");
                Log("POST " + label + " -> fault http500");
                return;
            case FaultKind::NotJson:
                res.set_content("<html>injected: this answer is not JSON</html>", "text/html");
                Log("POST " + label + " -> fault not_json");
                return;
            case FaultKind::Result:
                res.set_content(ResultAnswer(fault.result_code), kJsonType);
                Log("POST " + label + " -> fault result " + std::to_string(fault.result_code));
                return;
            case FaultKind::WrongChecksum:
                // Has an effect only in Version_Check; another action just gets the note in its
                // log line.
                wrong_checksum = true;
                break;
            // Cutting short applies to downloads only, so an action with this fault is answered
            // normally.
            case FaultKind::Truncate:
                break;
        }
    }

    int result = kResultOk;
    std::string answer;
    // The `data` field must be present even for actions 1 and 8, whose content Dispatch ignores.
    if (action < 0 || form.count("data") == 0) {
        result = kResultBadRequest;
        answer = ResultAnswer(result);
    } else {
        answer = Dispatch(action, form["data"], form.count("hash") ? form["hash"] : std::string(),
                          form.count("hash") != 0, wrong_checksum, &result);
    }
    res.set_content(answer, kJsonType);
    // Counted from before the fault was played, so an injected delay is part of the logged time.
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - started)
                       .count();
    std::string note;
    if (result == kResultBadHash) {
        note = form.count("hash") ? " (hash does not match)" : " (hash missing)";
    }
    if (faulted && fault.kind == FaultKind::Delay) {
        note += " (delayed " + std::to_string(fault.delay_ms) + " ms)";
    }
    if (wrong_checksum) {
        note += " (fault wrong_checksum)";
    }
    Log("POST " + label + " -> result " + std::to_string(result) + note + ", " +
        std::to_string(body.size()) + " bytes in, " + std::to_string(answer.size()) +
        " bytes out, " + std::to_string(ms) + " ms");
}

void GameServer::Impl::ServeDownload(const httplib::Request& req, httplib::Response& res) {
    // Turns "/a/b.zip" into "a/b.zip", relative to the seed folder; a bare "/" becomes an empty
    // path.
    std::string relative = req.path.size() > 1 ? req.path.substr(1) : std::string();
    std::string full;
    std::string reason;
    if (!ResolveInside(options.seed_dir, relative, &full, &reason)) {
        // Depends on the exact wording of ResolveInside's reasons: if these two texts change
        // there, a missing file is answered with 403 instead of 404.
        bool missing = reason == "no such file" || reason == "not a regular file";
        res.status = missing ? 404 : 403;
        res.set_content(missing ? "not found" : "refused", "text/plain");
        Log("GET (" + std::to_string(relative.size()) + "-byte path) -> " +
            std::to_string(res.status) + " " + reason);
        return;
    }
    Fault fault;
    // Downloads are matched by path, with -1 in place of an action number; ServeAction does the
    // reverse and passes an empty path.
    bool faulted = faults.Take(-1, relative, &fault);
    if (faulted) {
        switch (fault.kind) {
            case FaultKind::Delay:
                std::this_thread::sleep_for(std::chrono::milliseconds(fault.delay_ms));
                break;
            case FaultKind::Drop:
                res.status = 500;
                Log("GET " + relative + " -> fault drop: " +
                    (DropConnection(req) ? "connection closed, nothing answered"
                                         : "socket not found, answered 500"));
                return;
            case FaultKind::Http500:
                res.status = 500;
                res.set_content("injected server error", "text/plain");
                Log("GET " + relative + " -> fault http500");
                return;
            case FaultKind::NotJson:
                res.set_content("<html>injected: not the file</html>", "text/html");
                Log("GET " + relative + " -> fault not_json");
                return;
            case FaultKind::Result:
                res.set_content(ResultAnswer(fault.result_code), kJsonType);
                Log("GET " + relative + " -> fault result " + std::to_string(fault.result_code));
                return;
            // WrongChecksum does nothing to a download, and Truncate has to wait until the file's
            // size is known.
            default:
                break;
        }
    }
    // Shared ownership, because the content provider for a truncated answer is called after this
    // handler has returned and needs the bytes to be alive.
    auto bytes = std::make_shared<std::string>();
    if (!ReadWholeFile(full, bytes.get())) {
        res.status = 500;
        Log("GET " + relative + " -> 500 unreadable");
        return;
    }
    if (faulted && fault.kind == FaultKind::Truncate) {
        // The whole length is announced, half is sent, then the connection ends.
        size_t half = bytes->size() / 2;
        // For a file of 10 bytes, `half` is 5: the first call, at offset 0, writes 5 bytes, and
        // the next, at offset 5, returns false. The library then gives up the connection with 5
        // announced bytes unsent.
        res.set_content_provider(bytes->size(), "application/octet-stream",
                                 [bytes, half](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset < half) {
                                         sink.write(bytes->data() + offset, half - offset);
                                         return true;
                                     }
                                     return false;
                                 });
        Log("GET " + relative + " -> fault truncate: " + std::to_string(half) + " of " +
            std::to_string(bytes->size()) + " bytes");
        return;
    }
    res.set_content(*bytes, "application/octet-stream");
    Log("GET " + relative + " -> 200, " + std::to_string(bytes->size()) + " bytes");
}

// A GET only reports the fault list; a POST may clear faults, add some and reload the seed, in
// that order, and answers with the resulting list.
void GameServer::Impl::ServeControl(const httplib::Request& req, httplib::Response& res) {
    if (!IsLoopback(req.remote_addr)) {
        res.status = 403;
        res.set_content("{\"error\":\"loopback only\"}", kJsonType);
        return;
    }
    if (req.method == "POST") {
        JsonDocument command;
        std::string error;
        if (!ParseJson(req.body, command, &error) || !command.IsObject()) {
            res.status = 400;
            res.set_content("{\"error\":\"the command is not a JSON object\"}", kJsonType);
            return;
        }
        // All entries are parsed before anything is changed, so one bad entry rejects the whole
        // command and leaves the current faults alone.
        std::vector<Fault> added;
        if (const JsonValue* list = GetArray(command, "faults")) {
            for (const auto& item : list->GetArray()) {
                Fault f;
                if (!FaultFromJson(item, &f, &error)) {
                    JsonDocument answer;
                    answer.SetObject();
                    SetText(answer, "error", error, answer.GetAllocator());
                    res.status = 400;
                    res.set_content(ToJson(answer), kJsonType);
                    return;
                }
                added.push_back(f);
            }
        }
        // Clearing comes before adding, so a single command can replace the earlier faults without
        // wiping its own.
        if (GetBool(command, "clear")) {
            faults.Clear();
        }
        for (const Fault& f : added) {
            faults.Add(f);
        }
        // If the reload fails, the previous seed stays in force, but the fault changes made above
        // are kept.
        if (GetBool(command, "reload_seed") && !LoadSeed(&error)) {
            res.status = 500;
            JsonDocument answer;
            answer.SetObject();
            SetText(answer, "error", error, answer.GetAllocator());
            res.set_content(ToJson(answer), kJsonType);
            return;
        }
        Log("control: " + std::to_string(added.size()) + " fault(s) added" +
            (GetBool(command, "clear") ? ", earlier ones cleared" : ""));
    }
    res.set_content(FaultList(), kJsonType);
}

void GameServer::Impl::Routes() {
    http.set_payload_max_length(options.max_body_bytes);
    // One request per connection: a client never reuses a connection, so a
    // dropped one always reaches it as a failure (an HTTP client may resend
    // silently on a reused connection that dies), and Stop never waits for
    // an idle kept-alive connection.
    http.set_keep_alive_max_count(1);
    // The game's form bodies can exceed what the library accepts for
    // url-encoded forms read the ordinary way, so every POST is read through
    // a content reader.
    http.Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& reader) {
        std::string body;
        bool too_big = false;
        reader([&](const char* data, size_t length) {
            // Checked before appending, so the buffer never grows past the limit; a body of
            // exactly max_body_bytes is still accepted. Returning false ends the reading.
            if (body.size() + length > options.max_body_bytes) {
                too_big = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        if (too_big) {
            res.status = 413;
            return;
        }
        if (req.path == kControlPath) {
            if (!options.control) {
                res.status = 404;
                return;
            }
            // With a content reader the library leaves req.body empty, but ServeControl parses
            // req.body. The copy carries the body along with the remote address that the loopback
            // check needs.
            httplib::Request copy = req;
            copy.body = body;
            ServeControl(copy, res);
            return;
        }
        ServeAction(body, res, req);
    });
    http.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        // With control switched off, a GET of this path is treated as an ordinary download.
        if (req.path == kControlPath && options.control) {
            ServeControl(req, res);
            return;
        }
        ServeDownload(req, res);
    });
}

GameServer::GameServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

GameServer::~GameServer() {
    // The listening thread uses impl_, and destroying a std::thread that is still joinable ends
    // the program, so it must be joined before the members go.
    Stop();
}

// Each step rests on earlier ones: the account seeds need the open store, and the routes and the
// bound port must be in place before the thread listens. `running` is set only after the bind, so
// a failed Start leaves the server marked as stopped.
bool GameServer::Start(std::string* error) {
    if (impl_->running) {
        *error = "already running";
        return false;
    }
    if (impl_->options.data_dir.empty() || impl_->options.seed_dir.empty()) {
        *error = "both a data folder and a seed folder are needed";
        return false;
    }
    if (!IsRequestSalt(impl_->options.salt)) {
        *error = impl_->options.salt.empty()
                     ? "no request salt: the server has none of its own (give one)"
                     : "the request salt must be 8 lower-case letters";
        return false;
    }
    if (!impl_->LoadSeed(error)) {
        return false;
    }
    std::vector<std::string> warnings;
    {
        std::lock_guard<std::mutex> lock(impl_->state);
        if (!impl_->store.Open(impl_->options.data_dir, error, &warnings)) {
            return false;
        }
    }
    for (const auto& w : warnings) {
        impl_->Log("warning: " + w);
    }
    if (!impl_->InstallAccountSeeds(error)) {
        return false;
    }
    for (const Fault& f : impl_->options.faults) {
        impl_->faults.Add(f);
    }
    impl_->Routes();
    int port = impl_->options.port;
    // Port 0 asks the system for a free port, and the number it picks is returned. Both ways of
    // binding report failure as a port of 0 or less, tested once below.
    if (port == 0) {
        port = impl_->http.bind_to_any_port(impl_->options.host);
    } else if (!impl_->http.bind_to_port(impl_->options.host, port)) {
        port = -1;
    }
    if (port <= 0) {
        *error =
            "cannot listen on " + impl_->options.host + ":" + std::to_string(impl_->options.port);
        return false;
    }
    impl_->port = port;
    impl_->running = true;
    impl_->thread = std::thread([this] { impl_->http.listen_after_bind(); });
    // The library ignores a stop that comes before its accept loop runs, so
    // Start returns only once the loop is running (the socket already
    // listens: early connections wait in its backlog).
    for (int i = 0; i < 5000 && !impl_->http.is_running(); ++i) {
        // At most 5000 turns of 1 ms, so roughly five seconds; normally the loop ends after a few.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void GameServer::Stop() {
    if (!impl_->running) {
        return;
    }
    // Makes listen_after_bind return, which lets the join finish. Since the library waits for its
    // handler threads on the way out, Stop must not be called from a handler or from a log
    // callback running on one.
    impl_->http.stop();
    if (impl_->thread.joinable()) {
        impl_->thread.join();
    }
    impl_->running = false;
}

bool GameServer::IsRunning() const {
    return impl_->running;
}

int GameServer::Port() const {
    // 0 before the first successful Start; Stop does not reset it, so the last port can still be
    // read afterwards.
    return impl_->port;
}

std::string GameServer::BaseUrl() const {
    return "http://" + impl_->options.host + ":" + std::to_string(impl_->port) + "/";
}

void GameServer::AddFault(const Fault& fault) {
    impl_->faults.Add(fault);
}

void GameServer::ClearFaults() {
    impl_->faults.Clear();
}

std::vector<Fault> GameServer::Faults() const {
    return impl_->faults.List();
}

// Copies the account's text under the lock, so a commit on a handler thread cannot change it
// halfway. For an unknown uuid *json is left untouched.
bool GameServer::ReadAccount(long long uuid, std::string* json) const {
    std::lock_guard<std::mutex> lock(impl_->state);
    Account* account = impl_->store.FindByUuid(uuid);
    if (account == nullptr) {
        return false;
    }
    *json = account->text;
    return true;
}

bool GameServer::ReadAccountByLogin(const std::string& login_id, std::string* json,
                                    long long* uuid) const {
    // The login goes through the same LoginKey as in Login, so both find the same account. `uuid`
    // may be null when the caller does not want it.
    std::lock_guard<std::mutex> lock(impl_->state);
    Account* account = impl_->store.FindByLoginKey(AccountStore::LoginKey(login_id));
    if (account == nullptr) {
        return false;
    }
    *json = account->text;
    if (uuid != nullptr) {
        *uuid = account->uuid;
    }
    return true;
}

bool GameServer::ReloadSeed(std::string* error) {
    // May be called while the server runs, as LoadSeed takes the lock for its swap. Account seeds
    // are not installed again, and existing accounts keep their documents.
    return impl_->LoadSeed(error);
}

}  // namespace bwserver
