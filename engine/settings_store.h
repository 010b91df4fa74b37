#pragma once
// Persistent key-value settings: bools, ints and strings kept in one JSON file
// in the writable folder. Every set that changes a value rewrites the file at
// once (temporary file, fsync, rename), so a set survives a restart and a
// crash never leaves a half-written file. A missing or corrupt file reads as
// "no values": every get returns its default, with a log line.
#include <map>
#include <mutex>
#include <string>

namespace eng {

class SettingsStore {
public:
    // "engine_settings.json" in the writable folder.
    static const char* const kFileName;

    // The store of the current writable folder (FileUtils). When the writable
    // folder has changed since the last call, the store is reloaded from the
    // new folder's file (so do not keep the reference across such a change).
    static SettingsStore& Instance();

    // A store bound to one file; it is read at once.
    explicit SettingsStore(std::string file_path);

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The stored value, or `fallback` when the key is absent or holds another
    // type (the latter is logged).
    bool GetBool(const std::string& key, bool fallback) const;
    int GetInt(const std::string& key, int fallback) const;
    std::string GetString(const std::string& key, const std::string& fallback) const;

    // Stores the value (replacing a value of any type) and writes the file.
    // False when the file could not be written; the value is then kept in
    // memory, the old file stays whole, and the next set or Flush tries again.
    bool SetBool(const std::string& key, bool value);
    bool SetInt(const std::string& key, int value);
    bool SetString(const std::string& key, const std::string& value);

    // Writes the file now (a set already does this).
    bool Flush();
    // Drops the values in memory and reads the file again.
    void Reload();

    const std::string& file_path() const { return file_path_; }

private:
    struct Value {
        enum class Type { Bool, Int, String } type = Type::Int;
        bool b = false;
        int i = 0;
        std::string s;
        bool operator==(const Value& o) const {
            return type == o.type && b == o.b && i == o.i && s == o.s;
        }
    };

    bool Set(const std::string& key, Value value);
    const Value* Find(const std::string& key, Value::Type type) const;
    void LoadLocked();
    bool WriteLocked();

    mutable std::mutex mutex_;
    std::string file_path_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;  // memory differs from the file
};

}  // namespace eng
