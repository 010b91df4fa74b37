#pragma once
// Small readers shared by the sprite-sheet, bitmap-font and armature loaders:
// each checks the JSON type and range and reports what was wrong, so a
// loader can log one clear line and skip the entry.
#include <cmath>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/file_utils.h"
#include "engine/geometry.h"

namespace eng {
namespace artjson {

// Reads and parses a whole file found through the search paths. On failure
// returns false and sets *error to a short reason ("not found", "parse error
// at offset 12: ...", "the root is not an object").
inline bool LoadObject(const std::string& name, rapidjson::Document* doc, std::string* error) {
    FileUtils& files = FileUtils::Instance();
    if (files.FullPathForFilename(name).empty()) {
        *error = "not found";
        return false;
    }
    std::string text = files.GetStringFromFile(name);
    doc->Parse(text.c_str(), text.size());
    if (doc->HasParseError()) {
        *error = "parse error at offset " + std::to_string(doc->GetErrorOffset()) + ": " +
                 rapidjson::GetParseError_En(doc->GetParseError());
        return false;
    }
    if (!doc->IsObject()) {
        *error = "the root is not an object";
        return false;
    }
    return true;
}

inline bool FiniteNumber(const rapidjson::Value& v, float* out) {
    if (!v.IsNumber()) {
        return false;
    }
    double d = v.GetDouble();
    if (!std::isfinite(d) || std::fabs(d) > 1e9) {
        return false;
    }
    *out = static_cast<float>(d);
    return true;
}

// A JSON array of exactly `count` finite numbers.
inline bool NumberArray(const rapidjson::Value& v, unsigned count, float* out) {
    if (!v.IsArray() || v.Size() != count) {
        return false;
    }
    for (unsigned i = 0; i < count; ++i) {
        if (!FiniteNumber(v[i], &out[i])) {
            return false;
        }
    }
    return true;
}

inline bool ReadPoint(const rapidjson::Value& v, Vec2* out) {
    float xy[2];
    if (!NumberArray(v, 2, xy)) {
        return false;
    }
    *out = Vec2(xy[0], xy[1]);
    return true;
}

// Width and height, neither negative.
inline bool ReadSize(const rapidjson::Value& v, Size* out) {
    float wh[2];
    if (!NumberArray(v, 2, wh) || wh[0] < 0.0f || wh[1] < 0.0f) {
        return false;
    }
    *out = Size(wh[0], wh[1]);
    return true;
}

// A member that must be a non-empty string.
inline bool ReadName(const rapidjson::Value& object, const char* key, std::string* out) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsString() || it->value.GetStringLength() == 0) {
        return false;
    }
    out->assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

}  // namespace artjson
}  // namespace eng
