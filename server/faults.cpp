/*
 * Turns descriptions of faults, written as JSON or as one line of text, into Fault values, and
 * keeps the armed ones in a list that requests use up. Both parsers fill a local Fault, run it
 * through Validate and copy it to the caller at the end, so a refused description leaves the
 * caller's fault as it was. FaultPlan guards its list with one mutex, and Take hands out the first
 * fault in order of adding that fits the request.
 */
#include "server/faults.h"

#include <cstdlib>

#include "server/wire.h"

namespace bwserver {

namespace {

struct KindName {
    FaultKind kind;
    const char* name;
};

// Read in both directions, by kind and by name. A kind without a row here prints as "?" and its
// name is refused by both parsers.
const KindName kKinds[] = {
    {FaultKind::Delay, "delay"},
    {FaultKind::Drop, "drop"},
    {FaultKind::Http500, "http500"},
    {FaultKind::NotJson, "not_json"},
    {FaultKind::Result, "result"},
    {FaultKind::Truncate, "truncate"},
    {FaultKind::WrongChecksum, "wrong_checksum"},
};

// Parses into 64 bits and checks the range before narrowing to int. A 0 passes here and is refused
// later by Validate.
bool ParseCount(const std::string& text, int* out) {
    long long v = 0;
    if (!ParseInt64Text(text, &v) || v < -1 || v > 1000000000) {
        return false;
    }
    *out = static_cast<int>(v);
    return true;
}

bool Validate(Fault* fault, std::string* error) {
    // A count of 0 has to be refused: Take removes a fault when its count falls from 1 to 0, so
    // one that starts at 0 would stay armed for good.
    if (fault->count == 0 || fault->count < -1) {
        *error = "count must be above 0 (or -1 for every request)";
        return false;
    }
    if (fault->kind == FaultKind::Delay && (fault->delay_ms <= 0 || fault->delay_ms > 600000)) {
        *error = "a delay needs ms from 1 to 600000";
        return false;
    }
    // Take skips this kind for actions, and a fault that names an action does not match downloads,
    // so the pair could match no request.
    if (fault->kind == FaultKind::Truncate && fault->action != -1) {
        *error = "truncate applies to downloads: give a path, not an action";
        return false;
    }
    // Overwrites what was given and runs before the test below, so a path sent with this kind is
    // dropped instead of refused.
    if (fault->kind == FaultKind::WrongChecksum) {
        fault->action = 1;  // only the version check carries the checksum
        fault->path.clear();
    }
    if (fault->action != -1 && !fault->path.empty()) {
        *error = "give an action or a path, not both";
        return false;
    }
    return true;
}

}  // namespace

const char* FaultKindName(FaultKind kind) {
    for (const auto& k : kKinds) {
        if (k.kind == kind) {
            return k.name;
        }
    }
    return "?";
}

bool FaultKindFromName(const std::string& name, FaultKind* kind) {
    for (const auto& k : kKinds) {
        if (name == k.name) {
            *kind = k.kind;
            return true;
        }
    }
    return false;
}

bool FaultFromJson(const JsonValue& object, Fault* fault, std::string* error) {
    if (!object.IsObject()) {
        *error = "a fault is a JSON object";
        return false;
    }
    Fault f;
    if (!FaultKindFromName(GetText(object, "kind"), &f.kind)) {
        *error = "unknown fault kind \"" + GetText(object, "kind") + "\"";
        return false;
    }
    f.count = GetInt(object, "count", 1);
    auto action = object.FindMember("action");
    if (action != object.MemberEnd()) {
        // The action may come as a number or a name; both become text for ActionNumber. Another
        // JSON type becomes an empty text.
        std::string text = action->value.IsInt()      ? std::to_string(action->value.GetInt())
                           : action->value.IsString() ? action->value.GetString()
                                                      : "";
        f.action = ActionNumber(text);
        if (f.action < 0 || ActionName(f.action).empty()) {
            *error = "unknown action \"" + text + "\"";
            return false;
        }
    }
    f.path = GetText(object, "path");
    f.delay_ms = GetInt(object, "ms");
    f.result_code = GetInt(object, "code");
    if (!Validate(&f, error)) {
        return false;
    }
    *fault = f;
    return true;
}

bool FaultFromText(const std::string& text, Fault* fault, std::string* error) {
    Fault f;
    size_t start = 0;
    bool first = true;
    // The `<=` lets the empty part after a last comma through: "drop," gives "drop" and then "",
    // which is refused as an unknown setting. A comma inside a path ends the path.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string part = text.substr(start, end - start);
        start = end + 1;
        if (first) {
            first = false;
            if (!FaultKindFromName(part, &f.kind)) {
                *error = "unknown fault kind \"" + part + "\"";
                return false;
            }
            continue;
        }
        size_t eq = part.find('=');
        // Splits at the first '=', so a value may contain more of them. Without one, the whole
        // part is the key and the value is empty.
        std::string key = part.substr(0, eq);
        std::string value = eq == std::string::npos ? std::string() : part.substr(eq + 1);
        if (key == "count") {
            if (!ParseCount(value, &f.count)) {
                *error = "bad count \"" + value + "\"";
                return false;
            }
        } else if (key == "action") {
            f.action = ActionNumber(value);
            if (f.action < 0 || ActionName(f.action).empty()) {
                *error = "unknown action \"" + value + "\"";
                return false;
            }
        } else if (key == "path") {
            f.path = value;
        } else if (key == "ms" || key == "code") {
            long long parsed = 0;
            if (!ParseInt64Text(value, &parsed) || parsed < -2147483647LL ||
                parsed > 2147483647LL) {
                *error = "bad " + key + " \"" + value + "\"";
                return false;
            }
            (key == "ms" ? f.delay_ms : f.result_code) = static_cast<int>(parsed);
        } else {
            *error = "unknown fault setting \"" + key + "\"";
            return false;
        }
    }
    if (!Validate(&f, error)) {
        return false;
    }
    *fault = f;
    return true;
}

void FaultToJson(const Fault& fault, JsonValue& object, JsonAllocator& alloc) {
    object.SetObject();
    SetText(object, "kind", FaultKindName(fault.kind), alloc);
    SetInt(object, "count", fault.count, alloc);
    if (fault.action != -1) {
        SetText(object, "action", ActionName(fault.action), alloc);
    }
    if (!fault.path.empty()) {
        SetText(object, "path", fault.path, alloc);
    }
    if (fault.kind == FaultKind::Delay) {
        SetInt(object, "ms", fault.delay_ms, alloc);
    }
    if (fault.kind == FaultKind::Result) {
        SetInt(object, "code", fault.result_code, alloc);
    }
}

void FaultPlan::Add(const Fault& fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.push_back(fault);
}

void FaultPlan::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

// Returns a copy, so the caller can walk it after the lock is released.
std::vector<Fault> FaultPlan::List() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return faults_;
}

bool FaultPlan::Take(int action, const std::string& path, Fault* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    bool download = action < 0;
    for (size_t i = 0; i < faults_.size(); ++i) {
        Fault& f = faults_[i];
        if (f.kind == FaultKind::Truncate && !download) {
            continue;
        }
        if (f.kind == FaultKind::WrongChecksum && action != 1) {
            continue;
        }
        if (f.action != -1 && f.action != action) {
            continue;
        }
        if (!f.path.empty() && f.path != path) {
            continue;
        }
        *out = f;
        // The caller's copy was taken first, so it shows the count before this request. With count
        // 2 the first match leaves 1 and the second erases the fault; -1 fails the first test and
        // stays, hiding later faults that match the same requests.
        if (f.count > 0 && --f.count == 0) {
            faults_.erase(faults_.begin() + static_cast<long>(i));
        }
        return true;
    }
    return false;
}

}  // namespace bwserver
