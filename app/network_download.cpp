// The request queue's file downloads: they run beside the action queue, one
// at a time, through the queue's own download job.
#include <utility>

#include "app/network.h"

void Network::DownloadData(const std::string& path, const std::string& hash, bool unzip,
                           std::function<void(bool)> completion) {
    download_.DownloadData(path, hash, unzip, std::move(completion));
}

Network::DownloadState Network::getDownloadState() const {
    return download_.getDownloadState();
}

eng::HttpProgress Network::getDownloadProgress() const {
    return download_.getDownloadProgress();
}
