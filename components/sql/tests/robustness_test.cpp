// Nesting limits and hostile input: every text gives statements or an SqlError, never
// a crash, and nothing nests deeper than the parser's limit.
#include <random>

#include <gtest/gtest.h>

#include "hv/sql/parser.hpp"

using namespace hv::sql;

namespace {

// Compared as a whole string, so a change to the parser's wording or to its limit has to be made
// here too.
constexpr const char* too_deep = "Expression tree is too large (maximum depth 1000)";

// Reserves the full length first, because callers ask for up to 200,000 copies. With n = 0 the
// result is empty.
std::string repeat(std::string_view piece, std::size_t n)
{
    std::string out;
    out.reserve(piece.size() * n);
    for (std::size_t i = 0; i < n; ++i)
        out += piece;
    return out;
}

// A text built of a head, n copies of an opening, a middle, n copies of a closing.
std::string nested(std::string_view head, std::string_view open, std::size_t n, std::string_view middle,
    std::string_view close)
{
    // The closings are not mirrored, which works because every level uses the same one: "(", 2,
    // "1" and ")" after "SELECT " give SELECT ((1)).
    return std::string(head) + repeat(open, n) + std::string(middle) + repeat(close, n);
}

// One way to nest, as the parts that nested() joins. An empty close suits prefix forms such as
// NOT, which need no closing token.
struct Nesting {
    const char* name;
    const char* head;
    const char* open;
    const char* middle;
    const char* close;
    // The level does not always start at the first character: in "EXISTS (SELECT " it is counted
    // at the parenthesis, offset 7, and in "f(" at offset 1.
    std::size_t at; // offset, inside `open`, of the token that opens the level
};

// Each form parses 1,000 levels deep and fails at the opening of level 1,001.
const Nesting nestings[] = {
    { "parentheses", "SELECT ", "(", "1", ")", 0 },
    { "prefix minus", "SELECT ", "- ", "x", "", 0 },
    { "bitwise not", "SELECT ", "~", "x", "", 0 },
    { "NOT", "SELECT ", "NOT ", "x", "", 0 },
    { "EXISTS", "SELECT ", "EXISTS (SELECT ", "1", ")", 7 },
    { "subqueries", "SELECT ", "(SELECT ", "1", ")", 0 },
    { "calls", "SELECT ", "f(", "1", ")", 1 },
    { "CASE", "SELECT ", "CASE WHEN ", "1", " THEN 1 END", 0 },
    { "CAST", "SELECT ", "CAST(", "1", " AS INT)", 4 },
    { "IN lists", "SELECT ", "x IN (", "1", ")", 5 },
    { "nested joins", "SELECT * FROM ", "(", "t", ")", 0 },
    { "FROM subqueries", "SELECT * FROM ", "(SELECT * FROM ", "t", ")", 0 },
    { "CTEs", "", "WITH c AS (", "SELECT 1", ") SELECT 1", 10 },
    { "EXPLAIN", "", "EXPLAIN ", "SELECT 1", "", 0 },
    { "right-nested sums", "SELECT ", "1 + (", "1", ")", 4 },
};

// Tests both sides of the limit for each form, so neither a limit that is one too low nor one that
// is one too high can pass.
TEST(Robustness, NestingLimit)
{
    for (const Nesting& n : nestings) {
        SCOPED_TRACE(n.name);
        auto ok = parse(nested(n.head, n.open, 1000, n.middle, n.close));
        ASSERT_TRUE(ok.has_value()) << ok.error().message;
        // Copies, comparison and destruction of the deepest trees stay within bounds.
        std::vector<Stmt> copy = *ok;
        EXPECT_TRUE(copy == *ok);

        std::string text = nested(n.head, n.open, 1001, n.middle, n.close);
        auto failed = parse(text);
        ASSERT_FALSE(failed.has_value());
        EXPECT_EQ(failed.error().message, too_deep);
        // The first 1,000 openings are accepted, so the error must point into the next one. For
        // parentheses that is 7 + 1000 * 1 + 0 = 1007, for EXISTS 7 + 1000 * 15 + 7 = 15014.
        std::size_t expected = std::string(n.head).size() + 1000 * std::string(n.open).size() + n.at;
        EXPECT_EQ(failed.error().offset, expected);
    }
}

// Chains have no brackets, yet each link wraps the tree built so far in one more node, so they
// meet the same limit as explicit nesting.
TEST(Robustness, LongChains)
{
    struct Chain {
        const char* name;
        const char* head;
        const char* first;
        const char* link;
        const char* tail;
    };
    const Chain chains[] = {
        { "sums", "SELECT ", "1", "+1", "" },
        { "concatenations", "SELECT ", "a", " || a", "" },
        { "ANDs", "SELECT ", "a", " AND a", "" },
        { "comparisons", "SELECT ", "a", " = a", "" },
        { "IS chains", "SELECT ", "a", " IS a", "" },
        { "COLLATE chains", "SELECT ", "a", " COLLATE x", "" },
        { "comma joins", "SELECT * FROM ", "t", ", t", "" },
        { "joins", "SELECT * FROM ", "t", " JOIN t", "" },
    };
    for (const Chain& c : chains) {
        SCOPED_TRACE(c.name);
        // A chain of 1,001 terms is 1,000 levels deep.
        auto ok = parse(std::string(c.head) + c.first + repeat(c.link, 1000) + c.tail);
        ASSERT_TRUE(ok.has_value()) << ok.error().message;
        // With 5,000 links the limit is passed long before the text ends, which lets the offset
        // check below tell an immediate stop from one at the end.
        std::string text = std::string(c.head) + c.first + repeat(c.link, 5000) + c.tail;
        auto failed = parse(text);
        ASSERT_FALSE(failed.has_value());
        EXPECT_EQ(failed.error().message, too_deep);
        // The failure stands at the link that passes the limit.
        std::string link = c.link;
        // The offset is that of the link's first character that is not a space. For sums it is 7 +
        // 1 + 1000 * 2 + 0 = 2008, for ANDs 7 + 1 + 1000 * 6 + 1 = 8009.
        std::size_t at = std::string(c.head).size() + std::string(c.first).size() + 1000 * link.size()
            + (link.find_first_not_of(' '));
        EXPECT_EQ(failed.error().offset, at);
    }

    // Lists are not nesting: a long IN list, VALUES list or argument list is fine.
    EXPECT_TRUE(parse("SELECT x IN (" + std::string("1") + repeat(", 1", 20000) + ")").has_value());
    EXPECT_TRUE(parse("VALUES (1)" + repeat(", (1)", 20000)).has_value());
    EXPECT_TRUE(parse("SELECT f(1" + repeat(", 1", 20000) + ")").has_value());
    // The arms of a compound SELECT count as a list as well: 5,001 of them parse, five times the
    // depth limit.
    EXPECT_TRUE(parse("SELECT 1" + repeat(" UNION SELECT 1", 5000)).has_value());
}

TEST(Robustness, HostileNesting)
{
    // Far past the limit, on the default stack: each fails cleanly.
    const char* openings[] = { "(", "-", "NOT ", "(SELECT ", "f(", "CASE WHEN ", "EXISTS (SELECT ", "WITH c AS (" };
    // Nothing is closed, so these texts are invalid at any depth; the point is that parse returns
    // an error instead of exhausting the stack. The message is therefore not checked.
    for (const char* open : openings) {
        SCOPED_TRACE(open);
        auto failed = parse("SELECT " + repeat(open, 200000));
        ASSERT_FALSE(failed.has_value());
    }
    // Trigger bodies must count towards the depth too, and here the message is checked to prove
    // that the limit stopped the parse.
    auto trigger = parse(repeat("CREATE TRIGGER t INSERT ON x BEGIN ", 5000));
    ASSERT_FALSE(trigger.has_value());
    EXPECT_EQ(trigger.error().message, too_deep);
    EXPECT_FALSE(parse_expr(repeat("(", 100000)).has_value());
}

// Seeds for CorpusMutations. Each entry must parse as it stands, and some hold several statements
// separated by semicolons.
const char* corpus[] = {
    "SELECT a, b AS c, count(*) FROM t JOIN u ON t.x = u.y WHERE a > 1 GROUP BY a HAVING c < 2 ORDER BY 1 DESC LIMIT 5",
    "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c LIMIT 5) SELECT n FROM c",
    "INSERT INTO t (a) VALUES (1), (?2) ON CONFLICT (a) DO UPDATE SET a = excluded.a RETURNING *",
    "UPDATE OR REPLACE t AS x SET (a, b) = (1, 2) FROM u WHERE x.a = u.a",
    "DELETE FROM t WHERE a IN (SELECT b FROM u WHERE c LIKE 'x%' ESCAPE '!')",
    "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, n TEXT NOT NULL DEFAULT 'x' CHECK (length(n) > 0), "
    "p REFERENCES q(id) ON DELETE CASCADE, UNIQUE (n COLLATE NOCASE)) WITHOUT ROWID",
    "CREATE UNIQUE INDEX IF NOT EXISTS i ON t (a DESC) WHERE a IS NOT NULL",
    "CREATE VIEW v (a) AS SELECT CAST(x AS TEXT) FROM t",
    "CREATE TRIGGER tr BEFORE UPDATE OF a ON t FOR EACH ROW WHEN new.a < 0 BEGIN SELECT RAISE(ABORT, 'neg'); END",
    "ALTER TABLE t ADD COLUMN c INT DEFAULT 0; ALTER TABLE t RENAME TO u; DROP TABLE IF EXISTS u",
    "PRAGMA table_info('t'); PRAGMA user_version = -3; BEGIN; SAVEPOINT s; RELEASE s; COMMIT",
    "EXPLAIN QUERY PLAN SELECT * FROM a NATURAL LEFT JOIN b, (SELECT 1) s CROSS JOIN c USING (x)",
    "SELECT CASE x WHEN 1 THEN 'a' ELSE x'00FF' END, -9223372036854775808, 0x1F, 1.5e3, :name, @v, $w",
    "SELECT sum(a) FILTER (WHERE a > 0) OVER (PARTITION BY b), x NOT BETWEEN 1 AND 2, y ISNULL, z NOT NULL",
};

// RandomTokenSequences joins these with spaces; CorpusMutations inserts them bare, so there they
// can fuse with their neighbours into other tokens. 9223372036854775808 is one more than the
// largest signed 64-bit integer.
const char* vocabulary[] = { "SELECT", "FROM", "WHERE", "(", ")", ",", ".", "*", "+", "-", "||", "=", "<", "NOT",
    "AND", "OR", "IN", "IS", "NULL", "CASE", "WHEN", "THEN", "ELSE", "END", "CAST", "AS", "EXISTS", "VALUES", "WITH",
    "INSERT", "INTO", "UPDATE", "SET", "DELETE", "CREATE", "TABLE", "INDEX", "VIEW", "TRIGGER", "BEGIN", "ON",
    "JOIN", "LEFT", "NATURAL", "USING", "UNION", "ALL", "ORDER", "BY", "LIMIT", "OFFSET", "PRIMARY", "KEY",
    "DEFAULT", "CHECK", "REFERENCES", "COLLATE", "LIKE", "ESCAPE", "BETWEEN", "RAISE", "ABORT", "EXPLAIN", "PRAGMA",
    "DROP", "ALTER", "RENAME", "TO", "ADD", "COLUMN", "a", "t", "\"q\"", "[b]", "'s'", "x'00'", "1", "2.5", "0x10",
    "?", "?3", ":p", ";", "-9223372036854775808", "9223372036854775808", "RETURNING", "OVER", "FILTER", "DISTINCT" };

// Every outcome must be a list of statements or an error with a message; a failure
// carrying an offset must point inside the text.
void expect_sound(const std::string& text)
{
    auto result = parse(text);
    if (result) {
        for (const Stmt& s : *result) {
            // Copying and comparing walks the whole tree, so a node that is lost or shared wrongly
            // in a copy shows up here.
            Stmt copy = s;
            ASSERT_TRUE(copy == s) << text;
        }
        return;
    }
    ASSERT_FALSE(result.error().message.empty()) << text;
    // The offset is optional. It may equal the text's size, which is where an error at the end of
    // the input stands.
    if (result.error().offset) {
        ASSERT_LE(*result.error().offset, text.size()) << text;
    }
}

TEST(Robustness, RandomTokenSequences)
{
    // A fixed seed repeats the same sequences on every run, so a failing text can be produced
    // again.
    std::mt19937_64 rng(43);
    std::size_t parsed = 0;
    for (int i = 0; i < 10000; ++i) {
        std::string text;
        std::size_t n = 1 + rng() % 40;
        for (std::size_t k = 0; k < n; ++k) {
            text += vocabulary[rng() % std::size(vocabulary)];
            text += ' ';
        }
        auto result = parse(text);
        parsed += result.has_value();
        expect_sound(text);
    }
    // Guards the test itself: if no sequence parsed, the success branch of expect_sound would go
    // unused without notice.
    EXPECT_GT(parsed, 0u);
}

TEST(Robustness, CorpusMutations)
{
    std::mt19937_64 rng(101);
    // A seed that does not parse would turn the mutations into plain noise, so this is checked
    // before any edit.
    for (const char* text : corpus)
        ASSERT_TRUE(parse(text).has_value()) << text << ": " << parse(text).error().message;
    for (int i = 0; i < 10000; ++i) {
        std::string text = corpus[rng() % std::size(corpus)];
        for (std::size_t edits = 1 + rng() % 4; edits > 0; --edits) {
            // The position may equal the size: inserting there appends, and erasing there does
            // nothing.
            std::size_t at = rng() % (text.size() + 1);
            // Case 2 can insert any byte, including NUL and broken UTF-8. Case 3 takes a remainder
            // by text.size(), so the text must not be empty: at most three erases of eight bytes
            // come before it, and every seed is longer than those 24 bytes.
            switch (rng() % 5) {
            case 0: text.erase(at, 1 + rng() % 8); break;
            case 1: text.insert(at, vocabulary[rng() % std::size(vocabulary)]); break;
            case 2: text.insert(at, 1, static_cast<char>(rng() % 256)); break;
            case 3: text.insert(at, text.substr(rng() % text.size(), rng() % 30)); break;
            default: text.insert(at, std::string(1 + rng() % 3, "()'\";"[rng() % 5])); break;
            }
        }
        expect_sound(text);
    }
}

} // namespace
