#pragma once
// A game quantity that outgrows 32 bits: a signed mantissa times 1000 to the
// power of `unit`, normalised after every change, with a cached display text.
//
// Canonical shapes: unit 0 with |mantissa| <= 9,999,999, or unit >= 1 with
// |mantissa| from 10,000 to 9,999,999.
//
// JSON form: a value under key K travels as two integers "K:n" (mantissa) and
// "K:u" (unit).
//
// Display text: at most five digits with one comma, then the unit suffix
// ("a" thousands ... ">" for unit 120). A negative value shows "-" before the
// digits of its magnitude. A unit above 120 has no suffix of its own and shows
// as "?" after the digits (for example "12,345?"), so no text is ever read past
// the table.
//
// Values beyond what the fields hold stay defined:
// - a value past unit INT_MAX holds at (+/-9,999,999, INT_MAX); a product
//   whose unit would fall below INT_MIN is 0;
// - a float result beyond the int range saturates (INT_MIN / INT_MAX) before
//   normalising, and NaN gives 0, as the phones' hardware converts; so does
//   division by a zero factor;
// - getFullInt64 saturates at the 64-bit limits.
// Units below 0 are kept as given (no game value has them).
#include <cstdint>
#include <string>

class Number {
public:
    int mantissa;
    int unit;
    // The cache is refreshed by getString, which is const so that const
    // values (record fields) can be shown.
    mutable int cachedMantissa;
    mutable int cachedUnit;
    mutable std::string cachedText;

    Number();
    Number(int value);  // NOLINT: used implicitly all over the game rules
    Number(int mantissa, int unit);

    Number& operator=(int value);
    Number& operator=(long long value);

    void Setup();

    bool operator==(Number other) const;
    bool operator!=(Number other) const;
    bool operator<(Number other) const;
    bool operator<=(Number other) const;
    bool operator>(Number other) const;
    bool operator>=(Number other) const;
    bool IsMinus() const;

    Number operator+(Number other) const;
    Number& operator+=(Number other);
    Number operator-(Number other) const;
    Number& operator-=(Number other);
    Number operator*(Number other) const;
    Number& operator*=(Number other);
    Number operator*(float factor) const;
    Number& operator*=(float factor);
    Number operator/(float factor) const;
    Number& operator/=(float factor);

    int getPercent(Number total) const;
    float CalFloatShare(Number total) const;
    int getFullInt() const;
    long long getFullInt64() const;
    std::string getString() const;
};
