/*
 * Keeps a map of typed settings in memory and mirrors it to one JSON file. Loading fills the map
 * from the file, the getters answer from the map alone, and the setters go through Set, which
 * updates the map and then writes the whole file anew. One mutex guards the map and the dirty
 * flag. It is not recursive, so public methods and Set take it, while Find and the methods ending
 * in Locked expect it to be held already. With an empty path nothing is read or written, and
 * values live in memory only.
 */
#include "engine/settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace eng {
namespace {

// Appends the whole file to out in 4096-byte pieces. missing is written only when the open fails,
// so the caller sets it to false beforehand; it tells an absent file from one that cannot be
// opened.
bool ReadFileText(const std::string& path, std::string* out, bool* missing) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *missing = errno == ENOENT;
        return false;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        out->append(buffer, n);
    }
    // fread returns 0 both at the end of the file and on an error; ferror tells the two apart and
    // must be asked before fclose.
    bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// write may accept fewer bytes than it was given, so the loop goes on from the first unwritten
// byte. Of 100 bytes with 60 accepted, the next call offers the last 40.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal interrupted the call before anything was written, so done still holds and
            // the same piece is tried again.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Examples: "a/b.json" gives "a", "/b.json" gives "/", and a bare "b.json" gives ".", the current
// folder.
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

const char* const SettingsStore::kFileName = "engine_settings.json";

SettingsStore& SettingsStore::Instance() {
    static std::unique_ptr<SettingsStore> store;
    std::string path;
    std::string folder = FileUtils::Instance().GetWritablePath();
    if (!folder.empty()) {
        // The two parts are joined as they are, with no separator added between them.
        path = folder + kFileName;
    }
    // A changed path replaces the store, which destroys the old one and loads the new file in the
    // constructor. An empty path also matches itself, so a memory-only store keeps its values
    // between calls.
    if (!store || store->file_path() != path) {
        store.reset(new SettingsStore(path));
    }
    return *store;
}

SettingsStore::SettingsStore(std::string file_path) : file_path_(std::move(file_path)) {
    std::lock_guard<std::mutex> lock(mutex_);
    LoadLocked();
}

void SettingsStore::Reload() {
    std::lock_guard<std::mutex> lock(mutex_);
    LoadLocked();
}

void SettingsStore::LoadLocked() {
    // Clearing comes first, so each early return below leaves an empty map and the getters then
    // give their fallbacks.
    values_.clear();
    dirty_ = false;
    if (file_path_.empty()) {
        Log("SettingsStore -- no writable folder set: settings are kept in memory only");
        return;
    }
    std::string text;
    bool missing = false;
    if (!ReadFileText(file_path_, &text, &missing)) {
        if (missing) {
            Log("SettingsStore -- no settings file yet (%s): using defaults", file_path_.c_str());
        } else {
            Log("SettingsStore -- cannot read %s: %s; using defaults", file_path_.c_str(),
                std::strerror(errno));
        }
        return;
    }
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError()) {
        Log("SettingsStore -- corrupt settings file %s (%s at offset %zu): using defaults",
            file_path_.c_str(), rapidjson::GetParseError_En(doc.GetParseError()),
            doc.GetErrorOffset());
        return;
    }
    if (!doc.IsObject()) {
        Log("SettingsStore -- corrupt settings file %s (not an object): using defaults",
            file_path_.c_str());
        return;
    }
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        // The explicit length keeps a key that contains a zero byte whole; the string values below
        // are read the same way.
        std::string key(it->name.GetString(), it->name.GetStringLength());
        const rapidjson::Value& v = it->value;
        Value value;
        if (v.IsBool()) {
            value.type = Value::Type::Bool;
            // Only the field that matches the type is set. The others keep their defaults, which
            // the comparison in Set relies on, since it compares all fields.
            value.b = v.GetBool();
        } else if (v.IsInt()) {
            value.type = Value::Type::Int;
            value.i = v.GetInt();
        } else if (v.IsString()) {
            value.type = Value::Type::String;
            value.s.assign(v.GetString(), v.GetStringLength());
        } else {
            Log("SettingsStore -- ignoring \"%s\" in %s: not a bool, int or string", key.c_str(),
                file_path_.c_str());
            continue;
        }
        // When a key occurs twice in the file, the later entry wins.
        values_[key] = std::move(value);
    }
}

// The pointer leads into the map, so it is good only while the mutex is held. The getters copy the
// value out before their lock ends.
const SettingsStore::Value* SettingsStore::Find(const std::string& key, Value::Type type) const {
    auto it = values_.find(key);
    if (it == values_.end()) {
        return nullptr;
    }
    if (it->second.type != type) {
        Log("SettingsStore -- \"%s\" holds another type: using the default", key.c_str());
        return nullptr;
    }
    return &it->second;
}

bool SettingsStore::GetBool(const std::string& key, bool fallback) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = Find(key, Value::Type::Bool);
    return v ? v->b : fallback;
}

int SettingsStore::GetInt(const std::string& key, int fallback) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = Find(key, Value::Type::Int);
    return v ? v->i : fallback;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& fallback) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = Find(key, Value::Type::String);
    return v ? v->s : fallback;
}

bool SettingsStore::SetBool(const std::string& key, bool value) {
    Value v;
    v.type = Value::Type::Bool;
    v.b = value;
    return Set(key, std::move(v));
}

bool SettingsStore::SetInt(const std::string& key, int value) {
    Value v;
    v.type = Value::Type::Int;
    v.i = value;
    return Set(key, std::move(v));
}

bool SettingsStore::SetString(const std::string& key, const std::string& value) {
    Value v;
    v.type = Value::Type::String;
    v.s = value;
    return Set(key, std::move(v));
}

bool SettingsStore::Set(const std::string& key, Value value) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(key);
    // An equal value skips the write only when the file is up to date. After a failed write dirty_
    // is still true, so setting the same value again retries the save.
    if (it != values_.end() && it->second == value && !dirty_) {
        return true;  // already on disk
    }
    values_[key] = std::move(value);
    dirty_ = true;
    return WriteLocked();
}

// Writes even when dirty_ is false.
bool SettingsStore::Flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    return WriteLocked();
}

bool SettingsStore::WriteLocked() {
    if (file_path_.empty()) {
        Log("SettingsStore -- no writable folder set: settings not saved");
        return false;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& entry : values_) {
        writer.Key(entry.first.data(), static_cast<rapidjson::SizeType>(entry.first.size()));
        const Value& v = entry.second;
        switch (v.type) {
            case Value::Type::Bool:
                writer.Bool(v.b);
                break;
            case Value::Type::Int:
                writer.Int(v.i);
                break;
            case Value::Type::String:
                writer.String(v.s.data(), static_cast<rapidjson::SizeType>(v.s.size()));
                break;
        }
    }
    writer.EndObject();
    std::string bytes(buffer.GetString(), buffer.GetSize());
    bytes += '\n';

    // The old file is replaced only by a complete, synced new one.
    std::string temp_path = file_path_ + ".tmp";
    // The temporary file sits in the same folder as the real one, so the rename stays within one
    // file system and swaps the file in a single step. O_TRUNC empties a leftover from an
    // interrupted save.
    int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0664);
    if (fd < 0) {
        Log("SettingsStore -- cannot create %s: %s", temp_path.c_str(), std::strerror(errno));
        return false;
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // pointing at incomplete content.
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int saved_errno = errno;
    // close stands first in the condition so that the descriptor is closed even when writing
    // failed.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        Log("SettingsStore -- cannot write %s: %s", temp_path.c_str(), std::strerror(saved_errno));
        ::unlink(temp_path.c_str());
        return false;
    }
    if (::rename(temp_path.c_str(), file_path_.c_str()) != 0) {
        Log("SettingsStore -- cannot replace %s: %s", file_path_.c_str(), std::strerror(errno));
        ::unlink(temp_path.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dir = ::open(FolderOf(file_path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place here, so failing to open the folder does not turn the save
    // into a failure.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    // Reached only after the rename; the failure returns above leave the flag set for the next
    // attempt.
    dirty_ = false;
    return true;
}

}  // namespace eng
