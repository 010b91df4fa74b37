/*
 * Reads and writes members of rapidjson objects so that a missing or mistyped member gives a
 * fallback instead of a failed assertion. The readers go through Member, which yields null for a
 * non-object, and check the type before taking the value. The typed setters build a value and hand
 * it to SetValue, which overwrites or appends; the allocator passed in must be the one of the
 * document that owns the object. Numbers and 64-bit counters have a split or text form, so read
 * them with the getter that matches their setter.
 */
#include "server/json_fields.h"

#include <cerrno>
#include <cstdlib>

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace bwserver {

namespace {

// FindMember asserts when called on a non-object, so the check lets callers pass a value of any
// kind. The pointer aims into the object and holds only until members are added or removed.
JsonValue* Member(JsonValue& object, const char* key) {
    if (!object.IsObject()) {
        return nullptr;
    }
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

const JsonValue* Member(const JsonValue& object, const char* key) {
    if (!object.IsObject()) {
        return nullptr;
    }
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

}  // namespace

// Checks the shape by hand because strtoll alone would accept leading spaces, a plus sign and
// trailing characters. Empty text and a lone "-" fail the length test; `out` is written only on
// success.
bool ParseInt64Text(const std::string& text, long long* out) {
    size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
    if (text.size() == start || text.size() - start > 19) {
        return false;
    }
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // reject a good value. Nineteen digits can still overflow: 9999999999999999999 passes the
    // length test but exceeds 9223372036854775807.
    errno = 0;
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE) {
        return false;
    }
    *out = value;
    return true;
}

// IsInt fails for 3.0, for "3" and for 3000000000, which is beyond 32 bits; each gives the
// fallback.
int GetInt(const JsonValue& object, const char* key, int fallback) {
    const JsonValue* v = Member(object, key);
    return (v != nullptr && v->IsInt()) ? v->GetInt() : fallback;
}

long long GetInt64(const JsonValue& object, const char* key, long long fallback) {
    const JsonValue* v = Member(object, key);
    if (v == nullptr) {
        return fallback;
    }
    if (v->IsInt64()) {
        return v->GetInt64();
    }
    long long parsed = 0;
    if (v->IsString() && ParseInt64Text(v->GetString(), &parsed)) {
        return parsed;
    }
    return fallback;
}

// Only a JSON true counts: 1 and "true" read as false.
bool GetBool(const JsonValue& object, const char* key) {
    const JsonValue* v = Member(object, key);
    return v != nullptr && v->IsTrue();
}

std::string GetText(const JsonValue& object, const char* key) {
    const JsonValue* v = Member(object, key);
    return (v != nullptr && v->IsString()) ? std::string(v->GetString(), v->GetStringLength())
                                           : std::string();
}

// Tells empty text from a missing member; GetText returns an empty string for both.
bool HasText(const JsonValue& object, const char* key) {
    const JsonValue* v = Member(object, key);
    return v != nullptr && v->IsString();
}

Number GetNumber(const JsonValue& object, const std::string& key) {
    return Number(GetInt(object, (key + ":n").c_str()), GetInt(object, (key + ":u").c_str()));
}

const JsonValue* GetArray(const JsonValue& object, const char* key) {
    const JsonValue* v = Member(object, key);
    return (v != nullptr && v->IsArray()) ? v : nullptr;
}

JsonValue* GetArray(JsonValue& object, const char* key) {
    JsonValue* v = Member(object, key);
    return (v != nullptr && v->IsArray()) ? v : nullptr;
}

// Both paths move `value`, leaving the caller's variable null. A new key is copied into the
// allocator because callers such as SetNumber pass a pointer into a temporary string.
void SetValue(JsonValue& object, const char* key, JsonValue& value, JsonAllocator& alloc) {
    if (JsonValue* existing = Member(object, key)) {
        *existing = value;  // moves
        return;
    }
    object.AddMember(JsonValue(key, alloc), value, alloc);
}

void SetInt(JsonValue& object, const char* key, int value, JsonAllocator& alloc) {
    JsonValue v(value);
    SetValue(object, key, v, alloc);
}

void SetInt64Text(JsonValue& object, const char* key, long long value, JsonAllocator& alloc) {
    JsonValue v(std::to_string(value).c_str(), alloc);
    SetValue(object, key, v, alloc);
}

void SetBool(JsonValue& object, const char* key, bool value, JsonAllocator& alloc) {
    JsonValue v(value);
    SetValue(object, key, v, alloc);
}

void SetText(JsonValue& object, const char* key, const std::string& value, JsonAllocator& alloc) {
    JsonValue v(value.c_str(), static_cast<rapidjson::SizeType>(value.size()), alloc);
    SetValue(object, key, v, alloc);
}

void SetNumber(JsonValue& object, const std::string& key, const Number& value,
               JsonAllocator& alloc) {
    SetInt(object, (key + ":n").c_str(), value.mantissa, alloc);
    SetInt(object, (key + ":u").c_str(), value.unit, alloc);
}

JsonValue& EnsureArray(JsonValue& object, const char* key, JsonAllocator& alloc) {
    JsonValue* v = Member(object, key);
    if (v != nullptr) {
        if (!v->IsArray()) {
            v->SetArray();
        }
        return *v;
    }
    object.AddMember(JsonValue(key, alloc), JsonValue(rapidjson::kArrayType), alloc);
    // AddMember moved the new array into the object, so the reference must come from a fresh
    // lookup.
    return object[key];
}

// The sum is taken in 64 bits so it cannot wrap, then held to 0..2147483647. With 5 stored, a
// delta of -8 gives -3, so 0 is stored and returned.
int AddInt(JsonValue& object, const char* key, int delta, JsonAllocator& alloc) {
    long long sum = static_cast<long long>(GetInt(object, key)) + delta;
    if (sum < 0) {
        sum = 0;
    }
    if (sum > 2147483647LL) {
        sum = 2147483647LL;
    }
    SetInt(object, key, static_cast<int>(sum), alloc);
    return static_cast<int>(sum);
}

JsonValue* FindElement(JsonValue& array, const char* key, int value) {
    if (!array.IsArray()) {
        return nullptr;
    }
    for (auto& element : array.GetArray()) {
        const JsonValue* v = Member(element, key);
        if (v != nullptr && v->IsInt() && v->GetInt() == value) {
            return &element;
        }
    }
    return nullptr;
}

// The cast selects the overload above, which only reads the array; without it this would call
// itself.
const JsonValue* FindElement(const JsonValue& array, const char* key, int value) {
    return FindElement(const_cast<JsonValue&>(array), key, value);
}

// Compares through GetInt64, so both "42" and 42 match id 42.
JsonValue* FindElementById(JsonValue& array, const char* key, long long id) {
    if (!array.IsArray()) {
        return nullptr;
    }
    for (auto& element : array.GetArray()) {
        if (element.IsObject() && GetInt64(element, key, -1) == id) {
            return &element;
        }
    }
    return nullptr;
}

std::string ToJson(const JsonValue& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool ParseJson(const std::string& text, JsonDocument& doc, std::string* error) {
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError()) {
        if (error != nullptr) {
            *error = std::string(rapidjson::GetParseError_En(doc.GetParseError())) + " at offset " +
                     std::to_string(doc.GetErrorOffset());
        }
        return false;
    }
    return true;
}

Number ClampNotNegative(const Number& value) {
    return value.IsMinus() ? Number(0) : value;
}

}  // namespace bwserver
