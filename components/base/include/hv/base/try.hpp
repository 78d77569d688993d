// Propagation helpers for std::expected results.
//   HV_TRY(expr):  the value of a successful result; otherwise returns its error
//                  from the enclosing function.
//   HV_MUST(expr): the value of a result that cannot fail; a failure panics.
// Both take an expression with commas outside parentheses (template arguments) as it is.
#pragma once

#include <expected>
#include <utility>

#include "hv/base/assert.hpp"

#define HV_TRY(...)                                                     \
    ({                                                                  \
        auto&& hv_try_result_ = (__VA_ARGS__);                          \
        if (!hv_try_result_) [[unlikely]]                               \
            return std::unexpected(std::move(hv_try_result_).error());  \
        std::move(hv_try_result_).value();                              \
    })

#define HV_MUST(...)                                                    \
    ({                                                                  \
        auto&& hv_must_result_ = (__VA_ARGS__);                         \
        HV_ASSERT(hv_must_result_.has_value(), "HV_MUST on a failed result"); \
        std::move(hv_must_result_).value();                             \
    })
