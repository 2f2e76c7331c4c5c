/*
 * Turns a float into console text through exact decimal arithmetic, so rounding looks at the true
 * digits of the value. numberText picks the sign and passes the magnitude to digitsOf, which deals
 * with zero, infinity and NaN first. exactDecimal then expands the rest in full,
 * roundToSignificant cuts it to seven digits, and what is left after that cut decides between
 * fixedNotation and scientificNotation.
 */
#include "console/number_text.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace lumavorn {
namespace {

constexpr int kSignificant = 7;
constexpr int kFixedLimit = 7;  // fixed notation while digits + exponent <= 7

// A decimal number digits x 10^exponent; digits most significant first.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// Little-endian decimal digits times a small factor, in place.
void multiply(std::vector<std::uint8_t>& number, unsigned factor) {
    unsigned carry = 0;
    for (std::uint8_t& digit : number) {
        const unsigned product = digit * factor + carry;
        digit = static_cast<std::uint8_t>(product % 10);
        carry = product / 10;
    }
    for (; carry != 0; carry /= 10) number.push_back(static_cast<std::uint8_t>(carry % 10));
}

// The exact decimal value of a finite, non-zero float magnitude:
// m x 2^e is m x 2^e when e >= 0, and m x 5^-e x 10^e otherwise.
Decimal exactDecimal(float magnitude) {
    int binaryExponent = 0;
    const float fraction = std::frexp(magnitude, &binaryExponent);
    // A float has at most 24 significant bits, so this scaling gives a whole number and loses
    // nothing.
    auto mantissa = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
    binaryExponent -= 24;
    std::vector<std::uint8_t> number;
    for (; mantissa != 0; mantissa /= 10)
        number.push_back(static_cast<std::uint8_t>(mantissa % 10));
    // At most one of these loops runs. For 0.5 the mantissa 8388608 with exponent -24 is
    // multiplied by 5 24 times, which gives a 5 and 23 zeros, times 10^-24.
    for (int i = 0; i < binaryExponent; ++i) multiply(number, 2);
    for (int i = 0; i < -binaryExponent; ++i) multiply(number, 5);
    Decimal result{std::string(number.size(), '0'), binaryExponent < 0 ? binaryExponent : 0};
    for (std::size_t i = 0; i < number.size(); ++i) {
        result.digits[number.size() - 1 - i] = static_cast<char>('0' + number[i]);
    }
    return result;
}

// Cut to 7 significant digits, rounding up on an eighth digit of 5 to 9,
// then drop trailing zeros.
Decimal roundToSignificant(Decimal value) {
    const int extra = static_cast<int>(value.digits.size()) - kSignificant;
    if (extra > 0) {
        const bool roundUp = value.digits[kSignificant] >= '5';
        value.digits.resize(kSignificant);
        value.exponent += extra;
        if (roundUp) {
            int i = kSignificant - 1;
            for (; i >= 0 && value.digits[i] == '9'; --i) value.digits[i] = '0';
            if (i >= 0) {
                ++value.digits[i];
            } else {
                value.digits.insert(value.digits.begin(), '1');  // 9999999.5 -> 10000000
            }
        }
    }
    // After a carry through seven nines there are eight digits here; 10000000 shrinks to 1 and the
    // exponent grows by 7.
    while (value.digits.size() > 1 && value.digits.back() == '0') {
        value.digits.pop_back();
        ++value.exponent;
    }
    return value;
}

// whole is the number of digits before the point. 2007813 with exponent -4 has whole 3 and gives
// 200.7813, 2 with exponent 1 is padded to 20, and 1 with exponent -7 has whole -6, so six zeros
// follow the point.
std::string fixedNotation(const Decimal& value) {
    const int whole = static_cast<int>(value.digits.size()) + value.exponent;
    if (whole <= 0) return "." + std::string(-whole, '0') + value.digits;
    std::string text = value.digits.substr(0, std::min<std::size_t>(whole, value.digits.size()));
    text.append(whole - text.size(), '0');
    if (static_cast<std::size_t>(whole) < value.digits.size()) {
        text += "." + value.digits.substr(whole);
    }
    return text;
}

std::string scientificNotation(const Decimal& value) {
    std::string text(1, value.digits[0]);
    if (value.digits.size() > 1) text += "." + value.digits.substr(1);
    // The stored exponent belongs to the last digit, the printed one to the first: 1234568 x 10^1
    // prints 6 + 1 = 7. Two digits are enough for the range of a float.
    const int exponent = static_cast<int>(value.digits.size()) - 1 + value.exponent;
    const int magnitude = std::abs(exponent);
    text += exponent < 0 ? "E-" : "E+";
    text += static_cast<char>('0' + magnitude / 10);
    text += static_cast<char>('0' + magnitude % 10);
    return text;
}

std::string digitsOf(float magnitude) {
    if (magnitude == 0.0F) return "0";
    if (std::isinf(magnitude)) return "INF";  // the game never holds one
    if (std::isnan(magnitude)) return "NAN";
    const Decimal value = roundToSignificant(exactDecimal(magnitude));
    const int length = static_cast<int>(value.digits.size());
    // The lower limit allows at most seven decimals: 1 x 10^-7 stays fixed, but 12 x 10^-8 and
    // 1234568 x 10^-9 take E notation.
    const bool fixed = value.exponent >= -kFixedLimit && value.exponent <= kFixedLimit &&
                       length + value.exponent <= kFixedLimit;
    return fixed ? fixedNotation(value) : scientificNotation(value);
}

}  // namespace

std::string numberText(float value) {
    // Negative zero is not below 0, so it gets the blank.
    const std::string_view sign = value < 0 ? "-" : " ";
    return std::string(sign) + digitsOf(std::fabs(value)) + " ";
}

}  // namespace lumavorn
