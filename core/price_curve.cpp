#include "core/price_curve.h"

namespace rules {

Number NextLevelPrice(Number price, float ratio) {
    const Number before = price;
    price *= ratio;
    // Every level costs at least 1 more than the one before, also where the
    // truncating product leaves a tiny price unchanged.
    if (price == before) {
        price += Number(1);
    }
    return price;
}

Number PriceAtLevel(Number base, float ratio, int level) {
    Number price = base;
    for (int step = 0; step < level; ++step) {
        const Number next = NextLevelPrice(price, ratio);
        if (next == price) {
            break;  // stuck: every further level would leave it as it is
        }
        price = next;
    }
    return price;
}

}  // namespace rules
