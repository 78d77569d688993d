#include "hv/web/css/tokenizer.hpp"

#include <gtest/gtest.h>
