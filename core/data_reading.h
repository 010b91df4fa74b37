#pragma once
// Value reading for the design data files ("ShareData.json" and the local
// tables under data/), one rule set for all of them:
//   - int: a JSON integer that fits 32 bits; a missing key reads 0;
//   - float: any JSON number, as a 32-bit float; a missing key reads 0;
//   - Number: the integer pair "K:n" (mantissa) and "K:u" (unit);
//   - bool: true only for the JSON value true;
//   - text: a JSON string; text keys are required;
//   - arrays: a missing array reads as empty.
// The files are downloaded and may be damaged, so every value is type-checked.
// A value of the wrong kind is reported (ReportError, with the file, the
// array, the element's position and the key) and reads as 0 or is left out;
// reading always goes on.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "core/number.h"
#include "core/share_records.h"

namespace datafile {

// Parse options for every data file: the iterative parser, so that deeply
// nested input cannot exhaust the stack.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag;

// Reads the members of one JSON object: an element of a root array, an entry
// of a list inside an element, or the root object itself.
class ElementReader {
public:
    // `array` is the root array's name, or null for the root object;
    // `position` is the element's place in that array; `list` names the list
    // inside the element that `object` is an entry of, or is null.
    ElementReader(const rapidjson::Value& object, const char* file, const char* array, int position,
                  const char* list = nullptr);

    // The member under `key`, or null when there is none.
    const rapidjson::Value* Find(const char* key) const;

    // A key field: true with the value (0 when missing); false, reported, when
    // the value is not a 32-bit integer, so the element can be skipped.
    bool Key(const char* key, int* out) const;

    int Int(const char* key) const;
    float Float(const char* key) const;
    // Any number, truncated toward zero and held to the int range.
    int TruncatedInt(const char* key) const;
    Number Big(const char* key) const;
    bool Bool(const char* key) const;

    // A required text: false, reported, when the value is missing or not a
    // string.
    bool Text(const char* key, std::string* out) const;

    // Optional values: set and true only when the value has the stated kind;
    // anything else leaves `out` alone without a report.
    bool OptionalText(const char* key, std::string* out) const;
    bool OptionalFloat(const char* key, float* out) const;  // written with a fraction or exponent
    bool OptionalInt(const char* key, int* out) const;      // a JSON integer
    // An array of two numbers, x then y.
    bool OptionalPoint(const char* key, Share::Point* out) const;

    // The array under `key`: null when missing; null and reported when the
    // value is not an array.
    const rapidjson::Value* Array(const char* key) const;
    // The array under `key`, or null when missing or not an array (no report).
    const rapidjson::Value* OptionalArray(const char* key) const;

    // Entries of a bone list (objects with the texts "name" and "image") and
    // of an effect list (objects with the ints "Index", "Pos_Type", "Dir"),
    // each appended; an entry of the wrong shape is reported and left out.
    // `list` is the array under `key` (null for none).
    void AppendBones(const char* key, const rapidjson::Value* list,
                     std::vector<Share::Bone>* out) const;
    void AppendEffects(const char* key, const rapidjson::Value* list,
                       std::vector<Share::EffectPos>* out) const;

    // Reports malformed data at `key`; `kind` names what was expected
    // ("INT", "FLOAT", "TEXT", "ARRAY", "OBJECT", "POINT", "KEY").
    void Report(const char* kind, const char* key) const;

    // A reader for an entry of the list under `key` of this element.
    ElementReader Entry(const rapidjson::Value& entry, const char* key) const;

    const char* file() const { return file_; }
    const char* array() const { return array_; }
    int position() const { return position_; }

private:
    const rapidjson::Value& object_;
    const char* file_;
    const char* array_;
    int position_;
    const char* list_;
};

// Converts a JSON number to a float, held to the float range.
float ToFloat(const rapidjson::Value& number);

// The record stored under `key`; a new one with the record's defaults is
// stored first when there is none. The caller sets the key field.
template <typename T>
T& FindOrCreate(std::map<int, std::unique_ptr<T>>& table, int key) {
    std::unique_ptr<T>& slot = table[key];
    if (!slot) {
        slot = std::make_unique<T>();
    }
    return *slot;
}

}  // namespace datafile
