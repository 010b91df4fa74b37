#pragma once
// File access for the game: one writable folder (the app's own storage) and a
// read-only resource root (the app's packaged assets). Relative names are
// looked up through the search paths, which always end with the resource root.
// Failures are results (empty data, false) plus a log line, never a crash.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils& Instance();

    // Folder for everything the app writes. Stored with a trailing '/'.
    void SetWritablePath(const std::string& folder);
    std::string GetWritablePath() const;

    // The packaged resources, searched after every other search path. Nothing
    // is built in: the runner and the tests point it at the assets folder.
    void SetResourceRoot(const std::string& folder);
    std::string GetResourceRoot() const;

    // Folders tried before the resource root, in order. An empty list means
    // the writable folder alone (the default).
    void SetSearchPaths(const std::vector<std::string>& folders);
    // The folders actually tried, in order, each ending in '/'.
    std::vector<std::string> GetSearchPaths() const;

    // The first existing regular file for `name`: an absolute name is taken as
    // it is, a relative one is tried under each search path. Empty on a miss.
    std::string FullPathForFilename(const std::string& name) const;
    bool IsFileExist(const std::string& name) const;

    // Whole file found for `name`; empty (and a log line) when there is none
    // or it cannot be read.
    std::vector<uint8_t> GetDataFromFile(const std::string& name) const;
    std::string GetStringFromFile(const std::string& name) const;

    // Writes all bytes to `full_path`, replacing the file. False (and a log
    // line) when the file cannot be created or not every byte was written.
    bool WriteDataToFile(const std::string& full_path, const void* data, size_t size) const;
    bool WriteDataToFile(const std::string& full_path, const std::vector<uint8_t>& data) const;
    bool WriteStringToFile(const std::string& full_path, const std::string& text) const;

    // Deletes the file found for `name`. A relative name is looked up in the
    // search paths without the resource root, which is read-only like an app
    // package. False (and a log line) when nothing was removed.
    bool RemoveFile(const std::string& name) const;

    // Creates the folder and any missing parents with mode 0775 (less the
    // process umask). An existing folder is success.
    bool CreateDirectory(const std::string& path) const;

private:
    FileUtils() = default;
    std::vector<std::string> SearchPathsLocked(bool with_resource_root) const;
    std::string FindIn(const std::string& name, bool with_resource_root) const;

    mutable std::mutex mutex_;
    std::string writable_path_;
    std::string resource_root_;
    std::vector<std::string> search_paths_;
};

}  // namespace eng
