// Description texts of skills, passives and world-stage clear conditions,
// built from the dialog texts and the design records' description forms.
// The forms and the dialog texts are data used as printf formats, so each
// goes through the checked formatter with the one value it may take.
#include <string>

#include "core/format_checked.h"
#include "core/game_data.h"
#include "core/text_source.h"

namespace {

// The dialog text `key` + index with marker 1 replaced by form1 formatted
// with value1 and marker 2 by form2 formatted with value2.
std::string Describe(const char* key, int index, const std::string& form1, float value1,
                     const std::string& form2, float value2) {
    const std::string where = std::string(key) + std::to_string(index);
    std::string text = GetDialogText(key, index);
    text = ReplaceTextMarker(1, text, FormatChecked(where + " ExpForm1", form1, {value1}));
    return ReplaceTextMarker(2, text, FormatChecked(where + " ExpForm2", form2, {value2}));
}

}  // namespace

namespace Resource {

std::string ActiveSkill::getExpString() const {
    if (share == nullptr) {
        return std::string();
    }
    return Describe("ActiveSkillExp", share->index, share->ExpForm1, getSkillData(),
                    share->ExpForm2, share->data2);
}

std::string Passive::getExpString() const {
    if (share == nullptr) {
        return std::string();
    }
    return Describe("PassiveSkillExp", share->index, share->ExpForm1, value, share->ExpForm2,
                    share->data2);
}

}  // namespace Resource

std::string GameData::getPassiveExpString(const Share::Weapon* weapon) const {
    if (weapon == nullptr || weapon->passiveData == nullptr) {
        return std::string();
    }
    // The passive as it is at grade 1.
    Resource::Passive passive;
    passive.share = weapon->passiveData;
    passive.value = weapon->passiveData->data1;
    return passive.getExpString();
}

std::string GameData::getSpPassiveExpSting(const Share::Weapon* weapon) const {
    if (weapon == nullptr || weapon->spPassiveData == nullptr) {
        return std::string();
    }
    Resource::Passive passive;
    passive.share = weapon->spPassiveData;
    passive.value = weapon->spPassiveData->data1;
    const std::string hero = weapon->spCharacterData ? weapon->spCharacterData->name : "";
    return FormatChecked("SpPassive", GetDialogText("SpPassive"), {hero, passive.getExpString()});
}

std::string GameData::getWorldStageClearExpString(const Share::WorldStageClear* clear) const {
    if (clear == nullptr) {
        return std::string();
    }
    const std::string key = "WorldClearType" + std::to_string(clear->type);
    const std::string form = GetDialogText("WorldClearType", clear->type);
    switch (clear->type) {
        case 1:
        case 10:
            return FormatChecked(key, form,
                                 {GetDialogText("CharacterClass", clear->data.getFullInt())});
        case 2:
            return FormatChecked(key, form,
                                 {GetDialogText("CharacterAtkType", clear->data.getFullInt())});
        case 8:
            return form;
        default:
            return FormatChecked(key, form, {clear->data.getString()});
    }
}
