#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tunedeck::catalogue {

// The collation key of a name (Platform::collationKey). A walk's threads call it at once.
using NameKey = std::function<std::string(const std::string&)>;

// The locale's natural order of the names in one folder. Names made only of ASCII letters, digits, blanks
// and the common punctuation get a key of our own, a fraction of the cost of the platform's, as long as the
// platform's collation orders a table of such probes exactly as that key does (every letter and pair of
// letters, the punctuation, digit runs, letter case): true of the locales that keep the Latin letters
// untailored. Any other name, and then every name of its folder, gets the platform's key.
class NameOrder {
public:
    explicit NameOrder(NameKey platformKey);

    // The order of `names` (indexes into it), one key made per name; names whose keys tie order by their
    // bytes, so every walk of the same folder gives the same order.
    std::vector<std::size_t> order(const std::vector<std::string_view>& names) const;
    // Whether the platform's collation orders plain names as our own key does.
    bool plainKeysHold() const { return plain_; }

private:
    NameKey platformKey_;
    bool plain_ = false;
};

// Our own key of a plain name (see NameOrder): blanks, then punctuation in the common collation's order,
// then digit runs by their value, then letters with case ignored. False for a name that is not plain.
bool plainNameKey(std::string_view name, std::string& key);

} // namespace tunedeck::catalogue
