/*
 * Keeps the codec's shared instance, created on first use, and turns JSON values and 64-bit
 * integers, the user id among them, into text without using the request writer.
 */
#include "app/json_helper.h"

#include <cinttypes>
#include <cstdio>

#include "core/game_data.h"

JSONHelper* JSONHelper::helper = nullptr;

JSONHelper* JSONHelper::getInstance() {
    if (helper == nullptr) {
        helper = new JSONHelper();
    }
    return helper;
}

JSONHelper::JSONHelper() : writer_(buffer_) {
    document.SetObject();
}

JSONHelper::~JSONHelper() {
    if (helper == this) {
        helper = nullptr;
    }
}

std::string JSONHelper::EncodeJSON(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string JSONHelper::getSUUID() {
    return Int64ToString(GameData::getInstance()->getUserUUID());
}

std::string JSONHelper::Int64ToString(long long value) {
    // Room for the longest value: a sign, 19 digits and the final zero make 21.
    char text[24];
    std::snprintf(text, sizeof text, "%lld", value);
    return text;
}
