// The text and balance tables of the controller, the fonts and the
// explanation files.
#include <rapidjson/error/en.h>

#include <cstdio>
#include <string>

#include "app/document.h"
#include "engine/bitmap_font.h"
#include "engine/file_utils.h"
#include "engine/log.h"

namespace {

// Codes are compared exactly, letter case included, and the matched code goes unchanged into the
// names of the language files, so "Indonesia" leads to data/data_ui_Indonesia.json.
const char* const kAcceptedLanguages[] = {"ko", "jp", "ch", "en", "Indonesia", "taiwan"};

// `pattern` must hold exactly one %s, which takes the language code: with "en",
// "data/data_ui_%s.json" becomes "data/data_ui_en.json". A result longer than 255 characters is
// cut off by snprintf.
std::string WithLanguage(const char* pattern) {
    char name[256];
    std::snprintf(name, sizeof name, pattern, Document::GetLanguageCode().c_str());
    return name;
}

// A negative index means the key is used as it is: "name" with 3 gives "name3", with 0 gives
// "name0" and with -1 stays "name".
std::string KeyWithIndex(const std::string& key, int index) {
    return index >= 0 ? key + std::to_string(index) : key;
}

// Reads and parses a data file into `doc`. False, with the parser's error
// text in `error`, when the file does not hold one JSON object; `doc` is
// then an empty object.
bool ParseFile(const std::string& name, rapidjson::Document& doc, std::string& error) {
    std::string text = eng::FileUtils::Instance().GetStringFromFile(name);
    // An empty text counts as a parse error in RapidJSON, so it takes the error branch below.
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError()) {
        error = std::string(rapidjson::GetParseError_En(doc.GetParseError())) + " (offset " +
                std::to_string(doc.GetErrorOffset()) + ")";
        // With an empty object in place, later lookups find no key and take their not-found path
        // instead of meeting a null value.
        doc.SetObject();
        return false;
    }
    // A bare array or number parses without error, but the lookups by key work only on an object.
    if (!doc.IsObject()) {
        error = "The document is not a JSON object.";
        doc.SetObject();
        return false;
    }
    return true;
}

// Null when `object` is not an object or lacks the key. The pointer refers into `object` itself,
// so it holds only as long as that document is neither changed nor destroyed.
const rapidjson::Value* Member(const rapidjson::Value& object, const std::string& key) {
    if (!object.IsObject()) {
        return nullptr;
    }
    // StringRef wraps the key without copying it, which is enough because the key outlives the
    // search.
    auto it = object.FindMember(rapidjson::StringRef(key.c_str(), key.size()));
    return it == object.MemberEnd() ? nullptr : &it->value;
}

}  // namespace

// Anything outside the accepted list falls back to "ko"; so does "EN", because the comparison
// heeds letter case.
std::string Document::NormalizeLanguageCode(const std::string& code) {
    for (const char* accepted : kAcceptedLanguages) {
        if (code == accepted) {
            return code;
        }
    }
    return "ko";
}

// The language is fixed by kBuildLanguage. Passing it through the normalizing step means a file
// name is built only from an accepted code.
std::string Document::GetLanguageCode() {
    return NormalizeLanguageCode(kBuildLanguage);
}

// Fills one slot of tables_ per file. A file that fails shows its error and leaves an empty table,
// and the loop goes on with the rest. A second call replaces the tables, so pointers got from
// FindMember before it must not be used afterwards.
void Document::parseData() {
    eng::Log("data parse");
    struct File {
        int table;
        std::string name;
        const char* title;  // of the parse-error toast
    };
    // Each row ties a table slot to its file. The first four files are shared by all languages;
    // only the dialog and UI texts are picked by language code.
    const File files[] = {
        {DataTable::Level, "data/data_level.json", "LevelDesign"},
        {DataTable::FileName, "data/data_filename.json", "FileName"},
        {DataTable::Etc, "data/data_etc.json", "Etc"},
        {DataTable::Position, "data/data_pos.json", "Position"},
        {DataTable::Dialog, WithLanguage("data/data_dialog_%s.json"), "Dialog"},
        {DataTable::UI, WithLanguage("data/data_ui_%s.json"), "UI"},
    };
    for (const File& file : files) {
        std::string error;
        if (!ParseFile(file.name, tables_[file.table], error)) {
            ShowMessage("ERROR-->%s\n%s", file.title, error.c_str());
        }
    }
    eng::Log("data parse end");
}

// The table number comes from the caller and indexes tables_ directly, so it is range-checked
// first; a bad number looks the same as a missing key.
const rapidjson::Value* Document::FindMember(int table, const std::string& key) const {
    if (table < 0 || table >= DataTable::Count) {
        return nullptr;
    }
    return Member(tables_[table], key);
}

// The index is joined to the key before the lookup, and the message shows the joined key. A
// missing key and a value that is not a string are treated alike: a message, then an empty string.
std::string Document::getDataDialogString(const std::string& key, int index) {
    std::string full = KeyWithIndex(key, index);
    const rapidjson::Value* value = FindMember(DataTable::Dialog, full);
    if (value == nullptr || !value->IsString()) {
        ShowMessage("Dialog - Key : %s - Not Found", full.c_str());
        return std::string();
    }
    return std::string(value->GetString(), value->GetStringLength());
}

std::string Document::getDataUiString(const std::string& key, int index) {
    std::string full = KeyWithIndex(key, index);
    const rapidjson::Value* value = FindMember(DataTable::UI, full);
    if (value == nullptr || !value->IsString()) {
        ShowMessage("UI - Key : %s - Not Found", full.c_str());
        return std::string();
    }
    // Passing the length keeps the whole text even if it holds a NUL character.
    return std::string(value->GetString(), value->GetStringLength());
}

std::string Document::getDataStringValue(int table, const std::string& key) {
    const rapidjson::Value* value = FindMember(table, key);
    if (value == nullptr || !value->IsString()) {
        ShowMessage("ERROR---GET_DATA_STRING\nType:%d, key:%s", table, key.c_str());
        return std::string();
    }
    return std::string(value->GetString(), value->GetStringLength());
}

double Document::getDataDoubleValue(int table, const std::string& key) {
    const rapidjson::Value* value = FindMember(table, key);
    // IsNumber accepts integers as well as fractions, and GetDouble converts them, so a stored 5
    // comes back as 5.0.
    if (value == nullptr || !value->IsNumber()) {
        ShowMessage("ERROR---GET_DATA_DOUBLE\nType:%d, key:%s", table, key.c_str());
        return 0.0;
    }
    return value->GetDouble();
}

eng::Vec2 Document::getDataPointValue(int table, const std::string& key) {
    const rapidjson::Value* value = FindMember(table, key);
    // The checks run from left to right because Size and the element access are valid only on an
    // array. Both elements must be integers: [10, 20] gives (10, 20), while [1.5, 2] gives (0, 0).
    // No message is shown, so (0, 0) can also mean that the point is missing.
    if (value == nullptr || !value->IsArray() || value->Size() != 2 || !(*value)[0].IsInt() ||
        !(*value)[1].IsInt()) {
        return eng::Vec2(0.0f, 0.0f);
    }
    return eng::Vec2(static_cast<float>((*value)[0].GetInt()),
                     static_cast<float>((*value)[1].GetInt()));
}

eng::Vec2 Document::getDataPointIndexValue(int table, const std::string& key, int index) {
    return getDataPointValue(table, KeyWithIndex(key, index));
}

void Document::LoadFontData() {
    // Cleared first, so that loading again does not append to the old list and shift the numbers
    // GetFontData takes.
    fonts_.clear();
    rapidjson::Document doc;
    std::string error;
    if (!ParseFile("data/data_font.json", doc, error)) {
        ShowMessage("ERROR-->Font\n%s", error.c_str());
    } else {
        const rapidjson::Value* list = Member(doc, GetLanguageCode());
        if (list != nullptr && list->IsArray()) {
            for (const rapidjson::Value& font : list->GetArray()) {
                // Entries that are not strings are skipped and later ones move up: ["a", 5, "b"]
                // puts "b" at index 1.
                if (font.IsString()) {
                    fonts_.emplace_back(font.GetString(), font.GetStringLength());
                }
            }
        }
    }
    // The fixed fonts go into a copy, so they are preloaded without becoming reachable by index
    // through GetFontData. They are loaded even when the font file fails to parse.
    std::vector<std::string> preload = fonts_;
    for (const char* font : {"UI/font_gold.fnt", "UI/Fnt_Combo.fnt", "UI/font_damage.fnt"}) {
        preload.emplace_back(font);
    }
    PreloadFonts(preload);
}

std::string Document::GetFontData(int i) {
    // The negative test must come before the cast, which would turn -1 into a huge size_t.
    if (i < 0 || static_cast<size_t>(i) >= fonts_.size()) {
        ShowMessage("NotFind FontData");
        return std::string();
    }
    return fonts_[static_cast<size_t>(i)];
}

// `kind` is the position in kFiles, so the order of that list is part of the interface. The file
// is read and parsed again on each call and nothing is kept.
std::string Document::getDataExpText(int kind, int n) {
    static const char* const kFiles[] = {
        "data/data_click_exp_%s.json",       "data/data_mastery_exp_%s.json",
        "data/data_weapon_exp_%s.json",      "data/data_character_exp_%s.json",
        "data/data_world_stage_exp_%s.json", "data/data_statue_exp_%s.json",
    };
    if (kind < 0 || kind >= static_cast<int>(sizeof kFiles / sizeof kFiles[0])) {
        eng::Log("Document -- no explanation file of kind %d", kind);
        return std::string();
    }
    std::string name = WithLanguage(kFiles[kind]);
    rapidjson::Document doc;
    std::string error;
    if (!ParseFile(name, doc, error)) {
        eng::Log("Document -- %s does not parse: %s", name.c_str(), error.c_str());
        return std::string();
    }
    // Kind 0 may hold one common "text", which is returned whatever `n` is. Without it the lookup
    // falls through to the numbered key.
    if (kind == 0) {
        const rapidjson::Value* text = Member(doc, "text");
        if (text != nullptr && text->IsString()) {
            return std::string(text->GetString(), text->GetStringLength());
        }
    }
    // Here n = 4 looks up "exp4". A missing number returns an empty string without a log line.
    const rapidjson::Value* value = Member(doc, "exp" + std::to_string(n));
    if (value == nullptr || !value->IsString()) {
        return std::string();
    }
    return std::string(value->GetString(), value->GetStringLength());
}

std::string Document::getDataHelpUIText(int n) {
    std::string name = WithLanguage("data/data_help_exp_%s.json");
    rapidjson::Document doc;
    std::string error;
    // A file that fails to parse is shown to the user here, whereas a missing number below quietly
    // gives an empty string.
    if (!ParseFile(name, doc, error)) {
        ShowMessage("%s - Parse Error", name.c_str());
        return std::string();
    }
    const rapidjson::Value* value = Member(doc, "exp" + std::to_string(n));
    if (value == nullptr || !value->IsString()) {
        return std::string();
    }
    return std::string(value->GetString(), value->GetStringLength());
}

void Document::PreloadFonts(const std::vector<std::string>& fonts) {
    for (const std::string& font : fonts) {
        // Made and dropped: the label reads the font into the engine's cache.
        eng::BitmapFontLabel::create(font, "");
    }
}
