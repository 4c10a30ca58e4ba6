#include "metadata/Id3v2.h"
#include <gtest/gtest.h>
