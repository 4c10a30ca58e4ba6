/*
 * Turns counts, byte sizes and small numbers into display text; kilobyteText rounds first and
 * hands the result to groupDigits.
 */
#include "util/NumberText.h"

#include <cmath>

namespace tunedeck {

std::string groupDigits(long long value, const std::string& separator) {
    if (value == 0)
        return {};
    const std::string digits = std::to_string(value);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 * separator.size());
    // A first group of one to three digits keeps a separator from opening the text: 123456 starts
    // with 123, 1234567 with 1.
    const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out.append(digits, 0, lead);
    for (std::size_t i = lead; i < digits.size(); i += 3) {
        out += separator;
        out.append(digits, i, 3);
    }
    return out;
}

long long roundedKilobytes(long long bytes) {
    return static_cast<long long>(std::round(static_cast<double>(bytes) / 1024.0));
}

std::string kilobyteText(long long bytes, const std::string& separator) {
    const long long kb = roundedKilobytes(bytes);
    // 511 bytes round to 0 and give the bare unit, 512 give "1KB".
    return kb <= 0 ? std::string("KB") : groupDigits(kb, separator) + "KB";
}

std::string zeroPadded(int value, std::size_t width) {
    std::string digits = std::to_string(value);
    // Zeros put before a minus sign would part it from nothing but the padding.
    if (digits.size() < width && value >= 0)
        digits.insert(0, width - digits.size(), '0');
    return digits;
}

} // namespace tunedeck
