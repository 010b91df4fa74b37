#pragma once
// The run-time configuration of a deployment, read by the controller, the
// request queue, the downloads and the web pages alike:
//
// - the game server's address: a built-in default (a build may define
//   BW_DEFAULT_SERVER_ADDRESS), replaced by SetServerAddress (the desktop
//   runner's command line). Requests are posted to it as it is, so it ends
//   in "/".
// - the request salt `RequestHashSalt` that the hash of a request is made
//   with. It is shared with the game server and is not part of the program:
//   it comes from the environment variable BW_REQUEST_HASH_SALT (read on first
//   use), or from SetRequestHashSalt (a runner option or a test). It is never
//   written to the log or shown.
// - the operator's fan page and customer-service page, opened outside the
//   game from the settings page: https defaults a build may replace
//   (BW_FAN_PAGE_URL, BW_CUSTOMER_SERVICE_URL). The settings page's other
//   web pages hang off the server's address.
//
// Main thread only.
#include <string>

#ifndef BW_DEFAULT_SERVER_ADDRESS
#define BW_DEFAULT_SERVER_ADDRESS "http://127.0.0.1:8080/"
#endif
#ifndef BW_FAN_PAGE_URL
#define BW_FAN_PAGE_URL "https://community.brackwater.example/fans"
#endif
#ifndef BW_CUSTOMER_SERVICE_URL
#define BW_CUSTOMER_SERVICE_URL "https://support.brackwater.example/"
#endif

class Config {
public:
    static constexpr const char* kDefaultServerAddress = BW_DEFAULT_SERVER_ADDRESS;
    static constexpr const char* kSaltVariable = "BW_REQUEST_HASH_SALT";
    // The salt is 8 lower-case ASCII letters, as the server expects.
    static constexpr size_t kSaltLength = 8;
    static constexpr const char* kFanPageUrl = BW_FAN_PAGE_URL;
    static constexpr const char* kCustomerServiceUrl = BW_CUSTOMER_SERVICE_URL;

    static const std::string& ServerAddress();
    static void SetServerAddress(const std::string& address);

    // The configured salt, or empty when none is configured (or the one
    // configured is not 8 lower-case letters).
    static const std::string& RequestHashSalt();
    static bool HasRequestHashSalt() { return !RequestHashSalt().empty(); }
    // False, with a log line that does not show the value, when the salt is
    // not 8 lower-case letters; the salt is then not configured.
    static bool SetRequestHashSalt(const std::string& salt);
    static bool IsValidRequestHashSalt(const std::string& salt);

    // Back to the built-in address, and the salt read again from the
    // environment at its next use (tests).
    static void Reset();
};
