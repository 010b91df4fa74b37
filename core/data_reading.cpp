/*
 * Reads typed values out of one JSON object while remembering where that object sits, so that a
 * report can name the file, array, position and key. Lookups go through Find, which treats an
 * absent key and a non-object alike. The plain readers mostly fall back to zero for a missing key
 * and report a wrong type, while the Optional ones stay silent and leave the caller's default in
 * place. Nested lists are walked with a child reader for each item.
 */
#include "core/data_reading.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <utility>

#include "core/report.h"

namespace datafile {

float ToFloat(const rapidjson::Value& number) {
    // Converting a double beyond the float range is undefined; hold it.
    const double d = number.GetDouble();
    if (d > FLT_MAX) {
        return FLT_MAX;
    }
    if (d < -FLT_MAX) {
        return -FLT_MAX;
    }
    return static_cast<float>(d);
}

ElementReader::ElementReader(const rapidjson::Value& object, const char* file, const char* array,
                             int position, const char* list)
    : object_(object), file_(file), array_(array), position_(position), list_(list) {}

// The result points into the parsed document, so it is valid only while that document lives
// unchanged.
const rapidjson::Value* ElementReader::Find(const char* key) const {
    if (!object_.IsObject()) {
        return nullptr;
    }
    auto it = object_.FindMember(key);
    return it == object_.MemberEnd() ? nullptr : &it->value;
}

// Inside a nested list the key is prefixed with the list's name, as in "list.key". Without an
// array name the position is left out too.
void ElementReader::Report(const char* kind, const char* key) const {
    std::string where = list_ != nullptr ? std::string(list_) + "." + key : std::string(key);
    if (array_ == nullptr) {
        ReportError("ERROR---DATA_%s\n%s key:%s", kind, file_, where.c_str());
    } else {
        ReportError("ERROR---DATA_%s\n%s %s[%d] key:%s", kind, file_, array_, position_,
                    where.c_str());
    }
}

// The child keeps the outer array and position, so a report from a nested item gives the index of
// the outer element, not of the item within its list.
ElementReader ElementReader::Entry(const rapidjson::Value& entry, const char* key) const {
    return ElementReader(entry, file_, array_, position_, key);
}

// A missing key succeeds with 0. Only a wrong type returns false, and then the output is left
// untouched.
bool ElementReader::Key(const char* key, int* out) const {
    const rapidjson::Value* v = Find(key);
    if (v == nullptr) {
        *out = 0;
        return true;
    }
    if (!v->IsInt()) {
        Report("KEY", key);
        return false;
    }
    *out = v->GetInt();
    return true;
}

int ElementReader::Int(const char* key) const {
    const rapidjson::Value* v = Find(key);
    if (v == nullptr) {
        return 0;
    }
    // IsInt holds only for whole numbers that fit 32 bits, so 3.0 or 3000000000 is reported and
    // reads as 0.
    if (!v->IsInt()) {
        Report("INT", key);
        return 0;
    }
    return v->GetInt();
}

float ElementReader::Float(const char* key) const {
    const rapidjson::Value* v = Find(key);
    if (v == nullptr) {
        return 0.0f;
    }
    if (!v->IsNumber()) {
        Report("FLOAT", key);
        return 0.0f;
    }
    return ToFloat(*v);
}

// Accepts fractions where Int does not: 2.9 gives 2 and -2.9 gives -2.
int ElementReader::TruncatedInt(const char* key) const {
    const rapidjson::Value* v = Find(key);
    if (v == nullptr) {
        return 0;
    }
    if (v->IsInt()) {
        return v->GetInt();
    }
    if (!v->IsNumber()) {
        Report("FLOAT", key);
        return 0;
    }
    const double d = std::trunc(v->GetDouble());
    // Casting a double outside the int range is undefined, so such values are held at the limits:
    // 3000000000 becomes INT_MAX.
    if (d >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (d <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(d);
}

// A big number is stored as two members: for key "hp" these are "hp:n" for the mantissa and "hp:u"
// for the unit. Each is read by Int, so a missing half counts as 0.
Number ElementReader::Big(const char* key) const {
    const std::string base(key);
    const int mantissa = Int((base + ":n").c_str());
    const int unit = Int((base + ":u").c_str());
    return Number(mantissa, unit);
}

// Only a literal true counts; a number such as 1 reads as false without a report.
bool ElementReader::Bool(const char* key) const {
    const rapidjson::Value* v = Find(key);
    return v != nullptr && v->IsTrue();
}

// Unlike the number readers, this reports a missing key as well, and leaves the output unchanged
// on failure.
bool ElementReader::Text(const char* key, std::string* out) const {
    const rapidjson::Value* v = Find(key);
    if (v == nullptr || !v->IsString()) {
        Report("TEXT", key);
        return false;
    }
    // Copying by length keeps text that contains a zero character whole.
    out->assign(v->GetString(), v->GetStringLength());
    return true;
}

bool ElementReader::OptionalText(const char* key, std::string* out) const {
    const rapidjson::Value* v = Find(key);
    if (v == nullptr || !v->IsString()) {
        return false;
    }
    out->assign(v->GetString(), v->GetStringLength());
    return true;
}

bool ElementReader::OptionalFloat(const char* key, float* out) const {
    const rapidjson::Value* v = Find(key);
    // The parser keeps a number written with a fraction or an exponent as a
    // double; a plain integer is not one.
    if (v == nullptr || !v->IsDouble()) {
        return false;
    }
    *out = ToFloat(*v);
    return true;
}

// A fraction or a number beyond 32 bits counts as absent, so the caller's value stays.
bool ElementReader::OptionalInt(const char* key, int* out) const {
    const rapidjson::Value* v = Find(key);
    if (v == nullptr || !v->IsInt()) {
        return false;
    }
    *out = v->GetInt();
    return true;
}

bool ElementReader::OptionalPoint(const char* key, Share::Point* out) const {
    const rapidjson::Value* v = Find(key);
    // The size is tested before the elements are indexed, and both must be numbers before either
    // is stored, so a point is never half written.
    if (v == nullptr || !v->IsArray() || v->Size() != 2 || !(*v)[0].IsNumber() ||
        !(*v)[1].IsNumber()) {
        return false;
    }
    out->x = ToFloat((*v)[0]);
    out->y = ToFloat((*v)[1]);
    return true;
}

// Null means either missing or not an array; only the second is reported. The Append methods
// accept that null as an empty list.
const rapidjson::Value* ElementReader::Array(const char* key) const {
    const rapidjson::Value* v = Find(key);
    if (v == nullptr) {
        return nullptr;
    }
    if (!v->IsArray()) {
        Report("ARRAY", key);
        return nullptr;
    }
    return v;
}

const rapidjson::Value* ElementReader::OptionalArray(const char* key) const {
    const rapidjson::Value* v = Find(key);
    return v != nullptr && v->IsArray() ? v : nullptr;
}

// Adds to what the output already holds. A bad item is reported and skipped, and the rest are
// still read.
void ElementReader::AppendBones(const char* key, const rapidjson::Value* list,
                                std::vector<Share::Bone>* out) const {
    if (list == nullptr) {
        return;
    }
    for (const rapidjson::Value& item : list->GetArray()) {
        if (!item.IsObject()) {
            Report("OBJECT", key);
            continue;
        }
        ElementReader entry = Entry(item, key);
        Share::Bone bone;
        // The test stops at the first failure, so a bone lacking both texts is reported once, for
        // its name.
        if (!entry.Text("name", &bone.name) || !entry.Text("image", &bone.image)) {
            continue;
        }
        out->push_back(std::move(bone));
    }
}

// Differs from the bones in that an object with missing or mistyped numbers is still added, with 0
// in those fields.
void ElementReader::AppendEffects(const char* key, const rapidjson::Value* list,
                                  std::vector<Share::EffectPos>* out) const {
    if (list == nullptr) {
        return;
    }
    for (const rapidjson::Value& item : list->GetArray()) {
        if (!item.IsObject()) {
            Report("OBJECT", key);
            continue;
        }
        ElementReader entry = Entry(item, key);
        Share::EffectPos effect;
        effect.Index = entry.Int("Index");
        effect.Pos_Type = entry.Int("Pos_Type");
        effect.Dir = entry.Int("Dir");
        out->push_back(effect);
    }
}

}  // namespace datafile
