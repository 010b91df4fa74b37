/*
 * Keeps each account as a JSON file in one folder and holds all loaded accounts in memory. Open
 * fills the memory from the folder, lookups answer from it, and Create and Commit write the file
 * before they change it. An account carries its parsed document beside the text last read or
 * written, which lets Commit skip a write that would change nothing. Open has to come before
 * Create, since it sets the folder and finds the highest number in use.
 */
#include "server/account_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/sha1.h"
#include "server/seed_content.h"

namespace bwserver {

namespace {

const char kPrefix[] = "account_";
const char kSuffix[] = ".json";
const char kTempSuffix[] = ".tmp";

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Creates the path level by level: for "a/b" it tries "a" and then "a/b". A level that exists is
// accepted, and the empty piece before a leading slash is skipped.
bool MakeFolder(const std::string& path, std::string* error) {
    std::string partial;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        partial = path.substr(0, end);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0775) != 0 && errno != EEXIST) {
            *error = "cannot create " + partial + ": " + std::strerror(errno);
            return false;
        }
        start = end + 1;
    }
    struct stat info {};
    // mkdir reports EEXIST for a plain file too, so the finished path is checked to be a folder.
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *error = path + " is not a folder";
        return false;
    }
    return true;
}

// A rename is only sure to survive a power loss once the folder itself is flushed. This is best
// effort: a folder that cannot be opened is passed over.
void SyncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

std::string AccountStore::LoginKey(const std::string& login_id) {
    // The prefix is part of the hashed text, so "abc" is hashed as "login:abc". Changing it would
    // make keys that no longer match those already stored.
    return SHA1Hex("login:" + login_id);
}

std::string AccountStore::FileName(long long uuid) {
    return kPrefix + std::to_string(uuid) + kSuffix;
}

bool AccountStore::Open(const std::string& data_dir, std::string* error,
                        std::vector<std::string>* warnings) {
    dir_ = data_dir;
    accounts_.clear();
    if (!MakeFolder(dir_, error)) {
        return false;
    }
    DIR* folder = ::opendir(dir_.c_str());
    if (folder == nullptr) {
        *error = "cannot read " + dir_ + ": " + std::strerror(errno);
        return false;
    }
    // The names are collected first and the folder closed, because the loop below may delete files
    // in it.
    std::vector<std::string> names;
    while (struct dirent* entry = ::readdir(folder)) {
        names.emplace_back(entry->d_name);
    }
    ::closedir(folder);

    for (const auto& name : names) {
        if (name.compare(0, sizeof kPrefix - 1, kPrefix) != 0) {
            continue;
        }
        std::string path = dir_ + "/" + name;
        // Tested before the plain suffix, since "account_5.json.tmp" does not end in ".json" and
        // would just be passed over. lstat keeps a symbolic link from being taken for a regular
        // file.
        if (EndsWith(name, std::string(kSuffix) + kTempSuffix)) {
            struct stat info {};
            if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
                ::unlink(path.c_str());  // an interrupted write; the account file is whole
            }
            continue;
        }
        if (!EndsWith(name, kSuffix)) {
            continue;
        }
        auto account = std::make_unique<Account>();
        account->path = path;
        std::string parse_error;
        // A file that cannot be read or parsed is left on disk and only skipped, so one bad file
        // does not stop Open.
        if (!ReadWholeFile(path, &account->text) ||
            !ParseJson(account->text, account->document, &parse_error) ||
            !account->document.IsObject()) {
            if (warnings != nullptr) {
                warnings->push_back("skipped unreadable account file " + name + " " + parse_error);
            }
            continue;
        }
        long long uuid = GetInt64(account->document, "uuid", 0);
        // The name must be exactly the one FileName makes: uuid 7 in "account_007.json" is
        // refused. A missing uuid reads as 0 and is refused too.
        if (uuid <= 0 || FileName(uuid) != name || accounts_.count(uuid) != 0) {
            if (warnings != nullptr) {
                warnings->push_back("skipped account file " + name + " (uuid does not match)");
            }
            continue;
        }
        account->uuid = uuid;
        // Keeps the highest number seen, whatever order the folder gives: 3, 7, 5 leaves 7, and
        // the next account gets 8.
        last_uuid_ = uuid > last_uuid_ ? uuid : last_uuid_;
        accounts_[uuid] = std::move(account);
    }
    return true;
}

Account* AccountStore::FindByUuid(long long uuid) {
    auto it = accounts_.find(uuid);
    // The map owns the account through a unique_ptr, so the pointer stays valid while other
    // accounts are added, but not after another Open, which clears the map.
    return it == accounts_.end() ? nullptr : it->second.get();
}

Account* AccountStore::FindByLoginKey(const std::string& login_key) {
    // Walks through all accounts and returns the first whose login_key or native_key matches.
    for (auto& entry : accounts_) {
        const JsonDocument& doc = entry.second->document;
        if (GetText(doc, "login_key") == login_key || GetText(doc, "native_key") == login_key) {
            return entry.second.get();
        }
    }
    return nullptr;
}

std::vector<const Account*> AccountStore::All() const {
    std::vector<const Account*> all;
    for (const auto& entry : accounts_) {
        all.push_back(entry.second.get());
    }
    return all;
}

Account* AccountStore::Create(const std::string& login_key, const JsonDocument& seed,
                              std::string* error) {
    long long uuid = last_uuid_ + 1;
    JsonDocument doc;
    // The seed is copied, so it can serve for further accounts. A seed that is not an object is
    // replaced by an empty one.
    doc.CopyFrom(seed, doc.GetAllocator());
    if (!doc.IsObject()) {
        doc.SetObject();
    }
    auto& alloc = doc.GetAllocator();
    SetInt(doc, "format", 1, alloc);
    SetInt64Text(doc, "uuid", uuid, alloc);
    SetText(doc, "login_key", login_key, alloc);
    if (!doc.HasMember("user") || !doc["user"].IsObject()) {
        JsonValue user(rapidjson::kObjectType);
        SetValue(doc, "user", user, alloc);
    }

    auto account = std::make_unique<Account>();
    account->uuid = uuid;
    account->path = dir_ + "/" + FileName(uuid);
    account->document.SetObject();
    // The new account's text is still empty, so Commit is bound to write the file. If that fails,
    // neither last_uuid_ nor the map has changed, and the same number is used by the next try.
    if (!Commit(*account, doc, error)) {
        return nullptr;
    }
    last_uuid_ = uuid;
    Account* raw = account.get();
    accounts_[uuid] = std::move(account);
    return raw;
}

// Replaces the account's document with next. On a failed write both keep their contents; on
// success next is left holding the old document.
bool AccountStore::Commit(Account& account, JsonDocument& next, std::string* error) {
    std::string text = ToJson(next);
    if (text != account.text) {
        if (!WriteAtomically(account.path, text, error)) {
            return false;
        }
        account.text = text;
    }
    account.document.Swap(next);
    return true;
}

// Writes a temporary file beside the target and renames it over the target, so a reader finds
// either the old or the new contents in full.
bool AccountStore::WriteAtomically(const std::string& path, const std::string& text,
                                   std::string* error) {
    std::string temp = path + kTempSuffix;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = "cannot create " + temp + ": " + std::strerror(errno);
        return false;
    }
    size_t written = 0;
    // One write call may take only part of the text. If 4096 of 10000 bytes go out, the next call
    // continues at byte 4096; a call interrupted by a signal is repeated.
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            *error = "cannot write " + temp + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        written += static_cast<size_t>(n);
    }
    // The contents must reach the disk before the rename, or a crash could leave the account's
    // name on an incomplete file.
    if (::fsync(fd) != 0) {
        *error = "cannot flush " + temp + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    ::close(fd);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        *error = "cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(dir_);
    return true;
}

}  // namespace bwserver
