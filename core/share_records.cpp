/*
 * Draws a world-stage monster's money drop at random between its record's two bounds.
 */
#include "core/share_records.h"

#include "core/app_services.h"

namespace Share {

Number WorldStage::getMonDropMoney() const {
    return Number(RandomInt(mon_drop_money_min.mantissa, mon_drop_money_max.mantissa),
                  mon_drop_money_min.unit);
}

}  // namespace Share
