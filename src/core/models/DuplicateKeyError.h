#pragma once

#include <stdexcept>

namespace tunedeck {

// A key that another item of the same list or tree already carries.
class DuplicateKeyError : public std::runtime_error {
public:
    DuplicateKeyError() : std::runtime_error("Key is not unique in collection") {}
};

} // namespace tunedeck
