#pragma once
// The price curve of things bought or grown one level at a time (tap and
// mastery levels, a mine's rock): the base raised by the ratio once per
// level, every level at least 1 above the one before. The game rules and the
// stand-in server both price along it.
#include "core/number.h"

namespace rules {

// The value one level above `price` on the curve of that ratio. Where even
// the added 1 is lost (a value past plain integers on a flat curve), the
// value stays as it is, and so does every later level.
Number NextLevelPrice(Number price, float ratio);

// The value at `level`: the base taken up one level `level` times.
Number PriceAtLevel(Number base, float ratio, int level);

}  // namespace rules
