/*
 * Turns the text of settings into numbers, switches and folder names, and numbers and switches
 * back into text. The numeric readers rest on parseLeading, which takes a number from the start of
 * the text and says how far it reached. leadingNumber and wholeSetting ignore what follows the
 * number, while booleanSetting accepts a number only when it fills the whole text.
 */
#include "shell/SettingValues.h"

#include "util/AsciiText.h"

#include <charconv>
#include <cmath>

namespace tunedeck {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The two fields tell three cases apart: 0 with nothing consumed is no number, no value with
// something consumed is an overflow, anything else is a number. Leading blanks and the sign count
// as consumed.
struct Parsed {
    std::optional<double> value; // nothing on overflow
    std::size_t consumed = 0;    // characters that belong to the number, 0 when there is none
};

// Collects the parts by hand, then has from_chars convert them. " -1.5e2kb" gives the mantissa
// "1.5" and exponent 2, converts "01.5e2" to 150 and returns -150 with 7 characters consumed.
Parsed parseLeading(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    std::string mantissa;
    std::size_t intDigits = 0;
    std::size_t fracDigits = 0;
    while (i < text.size() && isDigit(text[i])) {
        mantissa += text[i++];
        ++intDigits;
    }
    if (i < text.size() && text[i] == '.') {
        // Looks ahead with j and moves i only if a digit stands on either side of the point: "5."
        // is read as 5.0, but a lone "." is no number.
        std::size_t j = i + 1;
        std::string fraction;
        while (j < text.size() && isDigit(text[j]))
            fraction += text[j++];
        fracDigits = fraction.size();
        if (intDigits + fracDigits > 0) {
            mantissa += "." + (fraction.empty() ? std::string("0") : fraction);
            i = j;
        }
    }
    if (intDigits + fracDigits == 0)
        return {0.0, 0};

    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            expNegative = text[j++] == '-';
        // An 'e' without digits after it is not part of the number: "3em" gives 3 with 1 character
        // consumed.
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) {
                // Clamped: beyond this the result is out of range either way.
                if (exponent < 100000)
                    exponent = exponent * 10 + (text[j] - '0');
                // Moves on even when the exponent no longer grows, so that its remaining digits
                // still count as consumed.
                ++j;
            }
            if (expNegative)
                exponent = -exponent;
            i = j;
        }
    }

    std::string number = "0" + mantissa + "e" + std::to_string(exponent);
    double value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Tell a tiny number (reads as 0) from a huge one (does not fit).
        std::size_t lead = mantissa.find_first_not_of("0.");
        if (lead == std::string::npos)
            return {0.0, i};
        std::size_t point = mantissa.find('.');
        // Where the first nonzero digit stands relative to the point, shifted by the exponent.
        // "1e400" gives 1 - 0 + 400 = 401, too large; "0.001e-400" gives 1 - 4 - 400 = -403, which
        // reads as 0.
        long magnitude = static_cast<long>(point == std::string::npos ? mantissa.size() : point) -
                         static_cast<long>(lead) + exponent;
        if (magnitude <= 0)
            return {0.0, i};
        return {std::nullopt, i};
    }
    if (ec != std::errc() || !std::isfinite(value))
        return {std::nullopt, i};
    return {negative ? -value : value, i};
}

} // namespace

// Nothing comes back only on overflow; text without a number reads as 0.
std::optional<double> leadingNumber(std::string_view text) {
    return parseLeading(text).value;
}

std::optional<int> wholeSetting(std::string_view text, int low, int high) {
    std::optional<double> number = leadingNumber(text);
    if (!number)
        return std::nullopt;
    // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes
    // 4.
    double rounded = std::nearbyint(*number);
    // Both limits are allowed. The check must come before the cast, which is undefined for a
    // double that int cannot hold.
    if (!(rounded >= low && rounded <= high))
        return std::nullopt;
    return static_cast<int>(rounded);
}

bool booleanSetting(std::string_view text) {
    text = trimBlanks(text);
    auto is = [text](std::string_view word) { return equalsNoCase(text, word); };
    if (is("true"))
        return true;
    if (is("false"))
        return false;
    Parsed parsed = parseLeading(text);
    // Blanks are already trimmed, so the number must reach the end: "1" is true, but "1x" and
    // empty text are false.
    if (parsed.consumed == 0 || parsed.consumed != text.size())
        return false;
    // A number too large to hold is still not zero.
    return !parsed.value || *parsed.value != 0;
}

std::string booleanText(bool value) {
    return value ? "True" : "False";
}

// to_chars without a precision writes the shortest text that reads back as the same double, with a
// point as decimal sign in any locale.
std::string numberText(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return "0";
    return std::string(buffer, end);
}

// Counts UTF-8 characters, not bytes, so a cut never splits one. Trimming comes after the cut, so
// leading blanks use up the count: "  abc" cut at 3 gives "a".
std::string cutAndTrim(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t chars = 0; i < text.size() && chars < count; ++chars) {
        ++i;
        // Continuation bytes belong to the character before them.
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return std::string(trimBlanks(text.substr(0, i)));
}

std::string folderSetting(std::string_view text, const std::string& def) {
    if (text.empty())
        return def;
    // Text of slashes alone gives an empty string, not the default; other text is returned as it
    // stands.
    if (text.find_first_not_of('/') == std::string_view::npos)
        return {};
    return std::string(text);
}

} // namespace tunedeck
