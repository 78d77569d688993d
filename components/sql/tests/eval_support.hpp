// Evaluating expression texts in tests: a statement context with its environment and
// parameters, and tables of expected values and expected errors.
#pragma once

#include <gtest/gtest.h>

#include "hv/sql/eval.hpp"
#include "hv/sql/parser.hpp"
#include "support.hpp"

namespace sqltest {

// Evaluates one expression text in a fresh statement context and an optional row.
struct Harness {
    hv::sql::eval::Env env;
    std::vector<hv::sql::Value> params;
    hv::sql::eval::Ctx ctx;

    Harness() { ctx.env = &env; ctx.params = params; }

    hv::sql::Result<hv::sql::Value> run(const std::string& text, const hv::sql::eval::Scope* scope = nullptr)
    {
        auto expr = hv::sql::parse_expr(text);
        EXPECT_TRUE(expr.has_value()) << text << ": " << (expr ? "" : expr.error().message);
        if (!expr)
            return std::unexpected(expr.error());
        ctx.params = params;
        return hv::sql::eval::eval(ctx, scope, *expr);
    }
};

struct Case {
    const char* text;
    hv::sql::Value expected;
};

inline void expect_values(std::initializer_list<Case> cases, const hv::sql::eval::Scope* scope = nullptr,
    Harness* harness = nullptr)
{
    Harness own;
    Harness& h = harness ? *harness : own;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = h.run(c.text, scope);
        ASSERT_TRUE(v.has_value()) << v.error().message;
        EXPECT_EQ(*v, c.expected) << v->quoted() << " vs " << c.expected.quoted();
    }
}

struct ErrorCase {
    const char* text;
    const char* message;
};

inline void expect_errors(std::initializer_list<ErrorCase> cases)
{
    Harness h;
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = h.run(c.text);
        ASSERT_FALSE(v.has_value()) << v->quoted();
        EXPECT_EQ(v.error().message, c.message);
        EXPECT_EQ(v.error().code, hv::sql::SqlError::generic);
    }
}

inline const hv::sql::Value null = hv::sql::Value::null();

} // namespace sqltest
