// The tokenizer suite: every test of tokenizer/*.test in each initial state it names,
// output compared token by token (adjacent character tokens coalesced, parse errors
// not compared). The runs that cannot pass are listed with their reason; any other
// failure, and any listed run that passes, fails the test.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "hv/base/utf8.hpp"
#include "hv/json/codec.hpp"
#include "hv/web/html/input.hpp"
#include "hv/web/html/tokenizer.hpp"
#include "next_token.hpp"
#include "suite_files.hpp"

namespace {

using hv::json::Value;
using namespace hv::web::html;
using namespace hv::web::html::tokenizer;

// "file: description [state]" of the runs whose expected output this tokenizer cannot give.
const std::set<std::string> expected_failures = {
    // Expects the XML-compatible output mode, which the HTML parser does not have (the
    // file's fourth run, "FF between attributes", reads the same in both modes).
    "xmlViolation.test: Non-XML character [Data state]",
    "xmlViolation.test: Non-XML space [Data state]",
    "xmlViolation.test: Double hyphen in comment [Data state]",
    // Lone surrogates in the input: UTF-8 text cannot carry them.
    "unicodeCharsProblematic.test: Invalid Unicode character U+DFFF [Data state]",
    "unicodeCharsProblematic.test: Invalid Unicode character U+DFFF with valid preceding character [Data state]",
    "unicodeCharsProblematic.test: Invalid Unicode character U+D800 [Data state]",
    "unicodeCharsProblematic.test: Invalid Unicode character U+D800 with valid following character [Data state]",
    // Preprocessing drops a leading byte order mark.
    "domjs.test: leading U+FEFF must pass through [Data state]",
    "domjs.test: leading U+FEFF must pass through [RCDATA state]",
    "domjs.test: leading U+FEFF must pass through [RAWTEXT state]",
    "domjs.test: leading U+FEFF must pass through [Script data state]",
};

// Undoes the suite's double escaping (\uXXXX in the strings); nothing for a lone surrogate.
std::optional<std::string> unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 5 >= text.size() || text[i + 1] != 'u') {
            out.push_back(text[i]);
            continue;
        }
        // Reads exactly four characters, so a digit that follows the escape is not swallowed. The
        // conversion throws if no number can be read from them.
        auto hex = [&](std::size_t at) { return static_cast<char32_t>(std::stoul(text.substr(at, 4), nullptr, 16)); };
        char32_t c = hex(i + 2);
        // Leaves i on the last hex digit; the loop's own increment then moves past it.
        i += 5;
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate needs a second full escape right behind it. Since i is on the last
            // digit of the first, the second occupies i + 1 to i + 6.
            if (i + 6 < text.size() && text[i + 1] == '\\' && text[i + 2] == 'u') {
                char32_t low = hex(i + 3);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    hv::append_utf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                    i += 6;
                    continue;
                }
            }
            return std::nullopt;
        }
        // A low surrogate reached here has no high one before it, because a valid pair was
        // consumed together above.
        if (c >= 0xDC00 && c <= 0xDFFF)
            return std::nullopt;
        hv::append_utf8(out, c);
    }
    return out;
}

// The expected tokens with double escaping undone and character tokens coalesced.
std::optional<hv::json::Array> expected_tokens(const Value& output, bool double_escaped)
{
    hv::json::Array tokens;
    for (const Value& token : output.as_array()) {
        // Works on a copy, because the suite's value is const and the fields may be rewritten
        // below.
        hv::json::Array fields = token.as_array();
        if (double_escaped) {
            // Strings are unescaped directly, and the attribute object has both its names and its
            // values unescaped. Nulls and booleans pass through unchanged. One lone surrogate
            // anywhere gives up the whole list.
            for (Value& field : fields) {
                if (field.is_string()) {
                    auto text = unescape(field.as_string());
                    if (!text)
                        return std::nullopt;
                    field = Value(*text);
                } else if (field.is_object()) {
                    std::vector<hv::json::Member> members;
                    for (const auto& member : field.as_object()) {
                        auto key = unescape(member.key);
                        auto value = unescape(member.value.as_string());
                        if (!key || !value)
                            return std::nullopt;
                        members.push_back({ *key, Value(*value) });
                    }
                    field = Value(hv::json::Object::from_members(std::move(members)));
                }
            }
        }
        // Joining happens after unescaping, so ["Character","a"] followed by ["Character","b"]
        // becomes a single token with ab. The loop in run joins its tokens in the same way, so it
        // does not matter where either side splits its text.
        if (fields[0].as_string() == "Character" && !tokens.empty()
            && tokens.back().as_array()[0].as_string() == "Character") {
            std::string joined = tokens.back().as_array()[1].as_string() + fields[1].as_string();
            tokens.back() = Value(hv::json::Array { Value("Character"), Value(joined) });
            continue;
        }
        tokens.push_back(Value(std::move(fields)));
    }
    return tokens;
}

// A missing text becomes null, which keeps a doctype without a public id distinct from one whose
// id is empty.
Value optional_text(const std::optional<std::string>& text) { return text ? Value(*text) : Value(); }

hv::json::Array run(const std::string& input, TokenizerState state, const std::string& last_start_tag)
{
    // The input goes through preprocessing first, as a page would, which is why the runs with a
    // leading byte order mark are on the list above.
    Tokenizer tokenizer(preprocess(input));
    // No tree builder is present to switch the state after a start tag, so the suite supplies the
    // state to begin in. It also supplies the last start tag, which decides which end tag can
    // close RCDATA, RAWTEXT or script text.
    tokenizer.state = state;
    tokenizer.last_start_tag = last_start_tag;
    hv::json::Array tokens;
    for (;;) {
        std::optional<Token> token = hv::web::html::testing::next_token(tokenizer);
        switch (token->kind) {
        // The end of input only stops the loop and adds no entry to the list.
        case TokenKind::Eof:
            return tokens;
        case TokenKind::Characters:
            if (!tokens.empty() && tokens.back().as_array()[0].as_string() == "Character") {
                std::string joined = tokens.back().as_array()[1].as_string() + token->text;
                tokens.back() = Value(hv::json::Array { Value("Character"), Value(joined) });
            } else {
                tokens.push_back(Value(hv::json::Array { Value("Character"), Value(token->text) }));
            }
            break;
        case TokenKind::Comment:
            tokens.push_back(Value(hv::json::Array { Value("Comment"), Value(token->text) }));
            break;
        case TokenKind::Doctype: {
            const Doctype& d = *token->doctype;
            // The suite's last field says whether the doctype is correct, so it is the opposite of
            // force_quirks.
            tokens.push_back(Value(hv::json::Array { Value("DOCTYPE"), optional_text(d.name), optional_text(d.public_id),
                optional_text(d.system_id), Value(!d.force_quirks) }));
            break;
        }
        case TokenKind::StartTag: {
            std::vector<hv::json::Member> attrs;
            for (const auto& a : token->tag.attrs)
                attrs.push_back({ a.name, Value(a.value) });
            hv::json::Array fields { Value("StartTag"), Value(token->tag.name),
                Value(hv::json::Object::from_members(std::move(attrs))) };
            // The fourth field is added only when the tag closes itself. Writing false otherwise
            // would make the array longer than the expected one, and the comparison would fail.
            if (token->tag.self_closing)
                fields.push_back(Value(true));
            tokens.push_back(Value(std::move(fields)));
            break;
        }
        case TokenKind::EndTag:
            // Only the name is kept, so attributes on an end tag are left out of the comparison.
            tokens.push_back(Value(hv::json::Array { Value("EndTag"), Value(token->tag.name) }));
            break;
        }
    }
}

// The names must match the suite's spelling exactly. For an unknown name the result is empty, and
// the caller counts that run as failed instead of guessing a state.
std::optional<TokenizerState> state_named(const std::string& name)
{
    if (name == "Data state")
        return TokenizerState::Data;
    if (name == "PLAINTEXT state")
        return TokenizerState::Plaintext;
    if (name == "RCDATA state")
        return TokenizerState::Rcdata;
    if (name == "RAWTEXT state")
        return TokenizerState::Rawtext;
    if (name == "Script data state")
        return TokenizerState::ScriptData;
    if (name == "CDATA section state")
        return TokenizerState::CdataSection;
    return std::nullopt;
}

TEST(TokenizerSuite, AllFiles)
{
    auto folder = hv::web::html::testing::suite_folder();
    if (!folder) {
        GTEST_SKIP() << "the HTML parsing suites are not beside the checkout; tokenizer suite skipped";
    }
    std::size_t runs = 0, passed = 0;
    std::set<std::string> failures;
    for (const auto& path : hv::web::html::testing::files_in(*folder / "tokenizer", ".test")) {
        const std::string file = path.filename().string();
        auto document = hv::json::parse(hv::web::html::testing::read_file(path));
        ASSERT_TRUE(document.has_value()) << file;
        const Value* tests = document->find("tests");
        // A file keeps its tests under one of two keys. If neither is present, the assertion below
        // stops the whole test.
        if (!tests)
            tests = document->find("xmlViolationTests");
        ASSERT_TRUE(tests != nullptr) << file;
        for (const Value& test : tests->as_array()) {
            const std::string description = test.find("description")->as_string();
            const bool double_escaped = test.find("doubleEscaped") && test.find("doubleEscaped")->as_bool();
            // A test that names no states runs once, in the data state. Otherwise the list is
            // replaced, not extended.
            std::vector<std::string> states { "Data state" };
            if (const Value* named = test.find("initialStates")) {
                states.clear();
                for (const Value& state : named->as_array())
                    states.push_back(state.as_string());
            }
            std::string last_start_tag;
            if (const Value* last = test.find("lastStartTag"))
                last_start_tag = last->as_string();
            for (const std::string& state_name : states) {
                ++runs;
                // The state is part of the name, so one test can be listed as failing in one state
                // and still be required to pass in another.
                const std::string name = file + ": " + description + " [" + state_name + "]";
                auto state = state_named(state_name);
                // Without double escaping the input is used as it stands, wrapped in an optional
                // so that both branches have the same type.
                auto input = double_escaped ? unescape(test.find("input")->as_string())
                                            : std::optional(test.find("input")->as_string());
                auto expected = expected_tokens(*test.find("output"), double_escaped);
                // A run that cannot be set up is recorded as failed without starting the
                // tokenizer. The listed runs with lone surrogates end here, because unescape gives
                // nothing for them.
                if (!state || !input || !expected) {
                    failures.insert(name);
                    continue;
                }
                auto actual = run(*input, *state, last_start_tag);
                if (Value(actual) == Value(*expected)) {
                    ++passed;
                } else {
                    // Every mismatch is recorded, listed or not, because the check after the loops
                    // needs the full set. Only an unlisted one is reported here.
                    failures.insert(name);
                    if (!expected_failures.contains(name))
                        ADD_FAILURE() << name << "\n  input: " << *input << "\n  expected: " << hv::json::to_text(Value(*expected))
                                      << "\n  actual:   " << hv::json::to_text(Value(actual));
                }
            }
        }
    }
    // Checks the list in the other direction: each listed name must have failed in this run. An
    // entry whose run now passes, or whose test was renamed or removed, has to be taken off the
    // list.
    for (const std::string& name : expected_failures) {
        if (!failures.contains(name))
            ADD_FAILURE() << "listed as failing but passes (or is gone): " << name;
    }
    std::printf("tokenizer suite: %zu runs, %zu passed, %zu listed failures\n", runs, passed, failures.size());
}

} // namespace
