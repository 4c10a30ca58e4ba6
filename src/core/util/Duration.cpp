/*
 * Converts between seconds and colon-separated lengths. durationText rounds through wholeSeconds
 * before splitting into units, so 59.6 shows as "1:00" and not "0:60".
 */
#include "util/Duration.h"

#include <cmath>

namespace tunedeck {

long long wholeSeconds(double seconds) {
    return static_cast<long long>(std::nearbyint(seconds));
}

std::string durationText(double seconds) {
    const long long total = wholeSeconds(seconds);
    const long long hours = total / 3600;
    std::string out = std::to_string(hours > 0 ? hours : total / 60);
    auto two = [&out](long long v) {
        out += ':';
        out += static_cast<char>('0' + v / 10);
        out += static_cast<char>('0' + v % 10);
    };
    if (hours > 0)
        two(total / 60 % 60);
    two(total % 60);
    return out;
}

long long durationSeconds(std::string_view text) {
    if (text.find(':') == std::string_view::npos)
        return 0;
    long long value = 0;
    long long part = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            part = part * 10 + (c - '0');
        else if (c == ':') {
            // Each ':' lifts everything read so far by one unit: "1:02:05" goes to 60, then (60 +
            // 2) * 60 = 3720, and the final 5 makes 3725.
            value = (value + part) * 60;
            part = 0;
        }
    }
    return value + part;
}

} // namespace tunedeck
