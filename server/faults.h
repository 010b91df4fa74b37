#pragma once
// Fault injection: each armed fault spoils the next `count` requests that it
// matches (any request, or only one action, or only one download path), then
// disarms. Thread-safe.
#include <mutex>
#include <string>
#include <vector>

#include "server/json_fields.h"

namespace bwserver {

enum class FaultKind {
    Delay,          // wait `delay_ms` before answering normally
    Drop,           // close the connection without any answer
    Http500,        // answer HTTP 500
    NotJson,        // answer HTTP 200 with a body that is not JSON
    Result,         // answer {"result": result_code} and change nothing
    Truncate,       // downloads only: announce the whole file, send half, close
    WrongChecksum,  // "Version_Check" only: a wrong "share_checksum"
};

struct Fault {
    FaultKind kind = FaultKind::Http500;
    int count = 1;        // requests still to spoil; -1 for every request until cleared
    int action = -1;      // only this action (a POST); -1 for any
    std::string path;     // only this download path (a GET); empty for any
    int delay_ms = 0;     // Delay
    int result_code = 0;  // Result
};

const char* FaultKindName(FaultKind kind);
bool FaultKindFromName(const std::string& name, FaultKind* kind);

// {"kind": "http500", "count": 2, "action": "Login" or 4, "path": "...",
//  "ms": 300, "code": 16}; false with a message on a bad object.
bool FaultFromJson(const JsonValue& object, Fault* fault, std::string* error);
// The command-line form: "kind[,count=N][,action=NAME|NUMBER][,path=P][,ms=N][,code=N]".
bool FaultFromText(const std::string& text, Fault* fault, std::string* error);
void FaultToJson(const Fault& fault, JsonValue& object, JsonAllocator& alloc);

class FaultPlan {
public:
    void Add(const Fault& fault);
    void Clear();
    std::vector<Fault> List() const;

    // The fault that applies to this request, consumed (one count), if any.
    // `action` is -1 for a download, `path` empty for an action; `download`
    // and `version_check` tell which kinds can apply.
    bool Take(int action, const std::string& path, Fault* out);

private:
    mutable std::mutex mutex_;
    std::vector<Fault> faults_;
};

}  // namespace bwserver
