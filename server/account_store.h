#pragma once
// Player accounts, one JSON file each in the data folder:
// "account_<uuid>.json", where the uuid is a number this server made. The
// login id a client sends never reaches a file name: the file keeps only its
// SHA-1 ("login_key"). Every write goes to "<file>.tmp", is flushed to disk
// and renamed over the file, so the file is always the old or the new whole
// version.
//
// Not thread-safe: the server calls it under its state lock.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/json_fields.h"

namespace bwserver {

struct Account {
    long long uuid = 0;
    std::string path;       // the account's file
    std::string text;       // the file's text as last written
    JsonDocument document;  // the parsed account (see server/README.md)
};

class AccountStore {
public:
    // Reads every account file of the folder (made when missing). Files that
    // do not parse are reported in `warnings` and left untouched; leftover
    // temporary files of an interrupted write are removed.
    bool Open(const std::string& data_dir, std::string* error,
              std::vector<std::string>* warnings = nullptr);

    Account* FindByUuid(long long uuid);
    Account* FindByLoginKey(const std::string& login_key);
    // Every account, by uuid.
    std::vector<const Account*> All() const;

    // A new account from the seed document (its "user" object and the record
    // lists), with a fresh uuid, saved at once. Null (and a message) when it
    // cannot be saved.
    Account* Create(const std::string& login_key, const JsonDocument& seed, std::string* error);

    // Writes `next` as the account's new state (temporary file + rename);
    // on success it becomes the account's document. On failure the account
    // and its file stay as they were.
    bool Commit(Account& account, JsonDocument& next, std::string* error);

    // The login key of a client-sent id.
    static std::string LoginKey(const std::string& login_id);
    static std::string FileName(long long uuid);

private:
    bool WriteAtomically(const std::string& path, const std::string& text, std::string* error);

    std::string dir_;
    std::map<long long, std::unique_ptr<Account>> accounts_;
    long long last_uuid_ = 100000;
};

}  // namespace bwserver
