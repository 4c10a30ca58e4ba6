#pragma once

#include <gtest/gtest.h>

#include <string>

namespace tunedeck::test {

// Names each case of a table test by its `name` field, so a failure says which case it was.
struct CaseName {
    template <typename Case> std::string operator()(const testing::TestParamInfo<Case>& param) const {
        return param.param.name;
    }
};

} // namespace tunedeck::test
