#pragma once
// Small typed accessors over rapidjson objects, with the game's reading rules:
// an int member must be a JSON integer (anything else reads as the fallback),
// 64-bit ids and lifetime counters travel as decimal text, and a Number under
// key K is the pair of integers "K:n" and "K:u".
#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "core/number.h"

namespace bwserver {

using JsonValue = rapidjson::Value;
using JsonDocument = rapidjson::Document;
using JsonAllocator = rapidjson::Document::AllocatorType;

int GetInt(const JsonValue& object, const char* key, int fallback = 0);
// A JSON integer, or decimal text holding one; the fallback otherwise.
long long GetInt64(const JsonValue& object, const char* key, long long fallback = 0);
bool GetBool(const JsonValue& object, const char* key);
std::string GetText(const JsonValue& object, const char* key);
bool HasText(const JsonValue& object, const char* key);
Number GetNumber(const JsonValue& object, const std::string& key);
// The member when it is an array, else null.
const JsonValue* GetArray(const JsonValue& object, const char* key);
JsonValue* GetArray(JsonValue& object, const char* key);

// Setters replace a member of any type or append a new one.
void SetInt(JsonValue& object, const char* key, int value, JsonAllocator& alloc);
void SetInt64Text(JsonValue& object, const char* key, long long value, JsonAllocator& alloc);
void SetBool(JsonValue& object, const char* key, bool value, JsonAllocator& alloc);
void SetText(JsonValue& object, const char* key, const std::string& value, JsonAllocator& alloc);
void SetNumber(JsonValue& object, const std::string& key, const Number& value,
               JsonAllocator& alloc);
void SetValue(JsonValue& object, const char* key, JsonValue& value, JsonAllocator& alloc);
// The array under key, made (empty) when missing or of another type.
JsonValue& EnsureArray(JsonValue& object, const char* key, JsonAllocator& alloc);
// Adds `delta` to an int member (missing: 0), never going below 0.
int AddInt(JsonValue& object, const char* key, int delta, JsonAllocator& alloc);

// The first element of an array of objects whose int member `key` equals `value`.
JsonValue* FindElement(JsonValue& array, const char* key, int value);
const JsonValue* FindElement(const JsonValue& array, const char* key, int value);
// The same for a 64-bit id held as text (or integer).
JsonValue* FindElementById(JsonValue& array, const char* key, long long id);

// Compact JSON text.
std::string ToJson(const JsonValue& value);
// Parses text into `doc`; false (and a message) when it is not JSON.
bool ParseJson(const std::string& text, JsonDocument& doc, std::string* error = nullptr);

// Strict decimal 64-bit text: optional '-', 1 to 19 digits, nothing else.
bool ParseInt64Text(const std::string& text, long long* out);

// Never below zero: a spent amount that exceeds what is there leaves 0.
Number ClampNotNegative(const Number& value);

}  // namespace bwserver
