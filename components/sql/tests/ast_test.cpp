/*
 * Checks two properties of the parsed statement tree: FkAction values convert to and from JSON in
 * the accepted spellings, and copying a statement duplicates the nodes below it. The JSON test
 * sends each input through both the text and the value decoder, so the two cannot drift apart. The
 * copy test gathers node addresses with two collect overloads that call each other, then looks for
 * addresses present on both sides.
 */
#include <gtest/gtest.h>

#include "hv/json/codec.hpp"
#include "hv/sql/parser.hpp"

using namespace hv::sql;

namespace {

TEST(Ast, FkActionJson)
{
    struct Write {
        FkAction action;
        const char* text;
    };
    const Write writes[] = {
        { FkAction::NoAction, "\"NoAction\"" },
        { FkAction::Restrict, "\"Restrict\"" },
        { FkAction::SetNull, "\"SetNull\"" },
        { FkAction::SetDefault, "\"SetDefault\"" },
        { FkAction::Cascade, "\"Cascade\"" },
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.text);
        EXPECT_EQ(hv::json::to_text(w.action), w.text);
        EXPECT_EQ(hv::json::from_text<FkAction>(w.text), w.action);
    }

    struct Read {
        const char* text;
        std::optional<FkAction> action;
    };
    // A variant is accepted as a bare string or as an object with exactly one key whose payload is
    // null or an empty object. Names are case sensitive, so "cascade" is rejected.
    const Read reads[] = {
        { "\"Cascade\"", FkAction::Cascade },
        { "{\"Cascade\":null}", FkAction::Cascade },
        { "{\"Cascade\":{}}", FkAction::Cascade },
        { " { \"SetNull\" : { } } ", FkAction::SetNull },
        { "\"cascade\"", std::nullopt },
        { "{\"Cascade\":null,\"Restrict\":null}", std::nullopt },
        { "{\"Cascade\":[]}", std::nullopt },
        { "{\"Cascade\":{\"a\":1}}", std::nullopt },
        { "{\"Cascade\":0}", std::nullopt },
        { "{}", std::nullopt },
        { "3", std::nullopt },
        { "null", std::nullopt },
        { "[\"Cascade\"]", std::nullopt },
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.text);
        auto text_result = hv::json::from_text<FkAction>(r.text);
        auto value = hv::json::parse(r.text);
        // Each row is well-formed JSON, so a rejection further down comes from the FkAction
        // decoding and not from the JSON parser.
        ASSERT_TRUE(value.has_value());
        auto value_result = hv::json::from_value<FkAction>(*value);
        if (r.action) {
            EXPECT_EQ(text_result, *r.action);
            EXPECT_EQ(value_result, *r.action);
        } else {
            EXPECT_FALSE(text_result.has_value());
            EXPECT_FALSE(value_result.has_value());
        }
    }
    // The first 26 characters end with the comma, which leaves the rest of the message free to
    // change.
    EXPECT_EQ(hv::json::from_text<FkAction>("\"cascade\"").error().message.substr(0, 26), "unknown variant `cascade`,");
}

// Every node address reachable from a statement's expressions, queries and records.
void collect(const Expr& e, std::vector<const void*>& out);

// Records the query itself, then visits the result expressions and WHERE of its first core and of
// each compound core. Result columns that are not expressions add nothing.
void collect(const Select& s, std::vector<const void*>& out)
{
    out.push_back(&s);
    auto core = [&](const SelectCore& c) {
        if (auto* sel = std::get_if<SelectCore::Select>(&c.value)) {
            for (const ResultCol& rc : sel->columns) {
                if (auto* ec = std::get_if<ResultCol::Expr>(&rc.value))
                    collect(ec->expr, out);
            }
            if (sel->where)
                collect(*sel->where, out);
        }
    };
    core(s.core);
    for (const auto& [op, c] : s.compounds)
        core(c);
}

void collect(const Expr& e, std::vector<const void*>& out)
{
    e.walk([&](const Expr& n) {
        out.push_back(&n);
        // Queries held by subquery, IN and EXISTS nodes are entered here, which leads back to the
        // Select overload.
        if (auto* sub = n.as<Expr::Subquery>())
            collect(*sub->select, out);
        if (auto* in = n.as<Expr::InSelect>())
            collect(*in->select, out);
        if (auto* ex = n.as<Expr::Exists>())
            collect(*ex->select, out);
    });
}

TEST(Ast, DeepCopySharesNothing)
{
    const char* text = "CREATE TRIGGER tr AFTER INSERT ON t WHEN new.a > (SELECT max(b) FROM u) BEGIN "
                       "UPDATE u SET b = b + 1 WHERE b IN (SELECT c FROM v WHERE EXISTS (SELECT 1)); "
                       "SELECT CASE WHEN 1 THEN 2 END UNION SELECT 3; END";
    auto parsed = parse(text);
    ASSERT_TRUE(parsed.has_value());
    const Stmt& original = parsed->front();
    Stmt copy = original;
    EXPECT_TRUE(copy == original);

    const CreateTrigger& a = *original.as<CreateTrigger>();
    const CreateTrigger& b = *copy.as<CreateTrigger>();
    std::vector<const void*> left, right;
    collect(*a.when, left);
    collect(*b.when, right);
    // The bound matches the two statements in the trigger text. The UPDATE adds only its WHERE,
    // the SELECT its whole query.
    for (std::size_t i = 0; i < 2; ++i) {
        if (auto* sel = a.body[i].as<Select>())
            collect(*sel, left);
        if (auto* sel = b.body[i].as<Select>())
            collect(*sel, right);
        if (auto* upd = a.body[i].as<Update>())
            collect(*upd->where, left);
        if (auto* upd = b.body[i].as<Update>())
            collect(*upd->where, right);
    }
    ASSERT_EQ(left.size(), right.size());
    // Without a lower bound, a collector that found nothing would let the overlap check pass on
    // empty lists.
    EXPECT_GT(left.size(), 15u);
    // binary_search needs sorted input; only the searched side has to be ordered.
    std::sort(left.begin(), left.end());
    for (const void* p : right)
        EXPECT_FALSE(std::binary_search(left.begin(), left.end(), p));

    // Changing the copy leaves the original as it was.
    std::get<Box<CreateTrigger>>(copy.node)->body.pop_back();
    EXPECT_FALSE(copy == original);
    // The reference a points into original, so it still sees both body statements.
    EXPECT_EQ(a.body.size(), 2u);
}

} // namespace
