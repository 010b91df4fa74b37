#include "core/resource_records.h"

namespace Resource {

float ActiveSkill::getSkillData() const {
    // A hero's own skill without its owner linked yet has nothing to raise it.
    if (entryKind != 1 || owner == nullptr) {
        return value;
    }
    return value * (static_cast<float>(owner->skillPercent) / 100.0f + owner->skillValueMulti);
}

}  // namespace Resource
