/*
 * Keeps the server address and request salt in one shared record. The salt is looked up lazily:
 * the first read takes it from the environment unless SetRequestHashSalt ran earlier, and both
 * routes pass the same format check.
 */
#include "core/config.h"

#include <cstdlib>

#include "engine/log.h"

namespace {

struct Values {
    std::string serverAddress = Config::kDefaultServerAddress;
    bool saltRead = false;
    std::string salt;
};

Values& State() {
    static Values values;
    return values;
}

}  // namespace

const std::string& Config::ServerAddress() {
    return State().serverAddress;
}

void Config::SetServerAddress(const std::string& address) {
    State().serverAddress = address;
}

bool Config::IsValidRequestHashSalt(const std::string& salt) {
    if (salt.size() != kSaltLength) {
        return false;
    }
    for (char c : salt) {
        if (c < 'a' || c > 'z') {
            return false;
        }
    }
    return true;
}

const std::string& Config::RequestHashSalt() {
    Values& v = State();
    if (!v.saltRead) {
        // Marked before the lookup, so an unset variable is not looked up again.
        v.saltRead = true;
        const char* value = std::getenv(kSaltVariable);
        if (value != nullptr && *value != '\0') {
            SetRequestHashSalt(value);
        }
    }
    return v.salt;
}

bool Config::SetRequestHashSalt(const std::string& salt) {
    Values& v = State();
    // Even a rejected salt counts as read; otherwise the next use would fall back to the
    // environment.
    v.saltRead = true;
    if (!IsValidRequestHashSalt(salt)) {
        v.salt.clear();
        eng::Log("Config -- the request salt is not %zu lower-case letters; no salt is set",
                 kSaltLength);
        return false;
    }
    v.salt = salt;
    return true;
}

void Config::Reset() {
    // Fresh values also clear saltRead, which allows another environment lookup.
    State() = Values();
}
