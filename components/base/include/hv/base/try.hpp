// Propagation helpers for std::expected results.
//   HV_TRY(expr):  the value of a successful result; otherwise returns its error
//                  from the enclosing function.
//   HV_MUST(expr): the value of a result that cannot fail; a failure panics.
#pragma once

#include <expected>
#include <utility>

#include "hv/base/assert.hpp"

#define HV_TRY(expression)                                              \
    ({                                                                  \
        auto&& hv_try_result_ = (expression);                           \
        if (!hv_try_result_) [[unlikely]]                               \
            return std::unexpected(std::move(hv_try_result_).error());  \
        std::move(hv_try_result_).value();                              \
    })

#define HV_MUST(expression)                                             \
    ({                                                                  \
        auto&& hv_must_result_ = (expression);                          \
        HV_ASSERT(hv_must_result_.has_value(), "HV_MUST on a failed result"); \
        std::move(hv_must_result_).value();                             \
    })
