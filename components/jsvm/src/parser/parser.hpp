// The recursive-descent parser over a finished token vector. One `Parser` serves one
// parse; the grammar is split over parser_*.cpp by topic (core and programs,
// operators, member and primary expressions, literals, patterns, functions,
// statements, classes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "hv/jsvm/ast.hpp"
#include "hv/jsvm/parser.hpp"
#include "hv/jsvm/token.hpp"

namespace hv::jsvm::parser {

template<typename T>
using PResult = std::expected<T, ParseError>;

template<typename T>
ast::Box<std::remove_cvref_t<T>> box(T&& value)
{
    return std::make_unique<std::remove_cvref_t<T>>(std::forward<T>(value));
}

// Gives shared records (functions, classes) the node heap's storage, so a tree's
// functions lie among its nodes and cost no general-purpose malloc and free.
template<typename T>
struct NodeAllocator {
    using value_type = T;
    NodeAllocator() = default;
    template<typename U>
    NodeAllocator(const NodeAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t count)
    {
        static_assert(alignof(T) <= alignof(void*), "the node heap aligns blocks to pointers");
        return static_cast<T*>(ast::node_heap::allocate(count * sizeof(T)));
    }
    void deallocate(T* node, std::size_t count) noexcept { ast::node_heap::release(node, count * sizeof(T)); }
    template<typename U>
    bool operator==(const NodeAllocator<U>&) const noexcept
    {
        return true;
    }
};

template<typename T>
std::shared_ptr<T> make_shared_node()
{
    return std::allocate_shared<T>(NodeAllocator<T> {});
}

// A stack shared by the nested lists of one kind while they are read: a list puts its
// items on top and, once complete, moves them into a vector of exactly their count, so
// no list grows (and moves itself) one item at a time and none keeps spare room. A list
// that fails leaves the stack as it found it.
template<typename T>
class ScratchStack {
public:
    class List {
    public:
        explicit List(ScratchStack& stack) : m_stack(stack), m_base(stack.m_items.size()) { }
        List(const List&) = delete;
        List& operator=(const List&) = delete;
        ~List() { m_stack.truncate(m_base); }

        void push(T&& item) { m_stack.m_items.push_back(std::move(item)); }
        // Puts `placeholder` on the stack and returns it to be filled in place.
        T& push_placeholder(T&& placeholder)
        {
            m_stack.m_items.push_back(std::move(placeholder));
            return m_stack.m_items.back();
        }
        std::vector<T> take()
        {
            auto first = m_stack.m_items.begin() + static_cast<std::ptrdiff_t>(m_base);
            std::vector<T> items(std::make_move_iterator(first), std::make_move_iterator(m_stack.m_items.end()));
            m_stack.truncate(m_base);
            return items;
        }

    private:
        ScratchStack& m_stack;
        std::size_t m_base;
    };

private:
    void truncate(std::size_t size)
    {
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(size), m_items.end());
    }

    std::vector<T> m_items;
};

// Adds an array element or argument (`Alt`: ArrElem::Item or ArrElem::Spread) to a list,
// built around the expression where it lies: the expression is moved once.
template<typename Alt>
void push_elem(typename ScratchStack<ast::ArrElem>::List& list, ast::Expr&& expr)
{
    list.push_placeholder(ast::ArrElem { ast::ArrElem::Hole {} }).v.template emplace<Alt>(std::move(expr));
}

// Results built in place, so the large syntax-tree records are not copied through the
// frames of the recursive routines.
template<typename Kind>
PResult<ast::Expr> make_expr(Kind&& kind, Pos pos)
{
    return PResult<ast::Expr>(std::in_place, std::forward<Kind>(kind), pos);
}
template<typename Kind>
PResult<ast::Stmt> make_stmt(Kind&& kind, Pos pos)
{
    return PResult<ast::Stmt>(std::in_place, std::forward<Kind>(kind), pos);
}

// A statement whose kind is built in place from its fields.
template<typename Kind, typename... Fields>
PResult<ast::Stmt> make_stmt_in(Pos pos, Fields&&... fields)
{
    return PResult<ast::Stmt>(std::in_place, std::in_place_type<Kind>, pos, std::forward<Fields>(fields)...);
}

// Declares `name` as the result of the expression and returns its error when it failed;
// the value is read through `*name`. Unlike HV_TRY it keeps no second copy of the value,
// which matters for the large records on the parser's recursion paths.
#define HV_PARSE_BIND(name, ...)                                \
    auto name = (__VA_ARGS__);                                  \
    if (!name) [[unlikely]]                                     \
        return std::unexpected(std::move(name).error())

// Whether `text` is `word`. Always inline, so a comparison with a literal is a length
// test and a few loads.
[[gnu::always_inline]] inline bool is_word(std::string_view text, std::string_view word)
{
    return text.size() == word.size() && __builtin_memcmp(text.data(), word.data(), word.size()) == 0;
}

// Whether `expr` is an object or array literal with a shorthand initialiser ({a = 1})
// inside it, where check_no_cover looks.
bool holds_cover(const ast::Expr& expr);

class Parser {
public:
    Parser(std::vector<Token> tokens, std::u32string_view source, bool module_goal);

    PResult<Program> parse_program();

private:
    friend struct Level;

    // The context a function or class saves and restores.
    struct Context {
        std::uint32_t loop_depth;
        std::uint32_t break_depth;
        bool in_function;
        bool in_async;
        bool in_generator;
        bool strict;
        bool super_call;
        bool super_prop;
        bool in_class_init;
    };
    Context save_context() const;
    void restore_context(const Context& context);

    // What a function or arrow saves of the enclosing code: the context and the labels.
    struct Saved {
        Context context;
        std::vector<std::pair<JsStr, bool>> labels;
    };
    // Gives a function body its own context: no labels, zero depths, its own async and
    // generator flags. The caller sets what else differs.
    Saved enter_function(bool is_async, bool is_generator);
    void leave_function(Saved& saved);

    // Cursor.
    const Token& cur() const { return m_tokens[m_cursor]; }
    const Token& advance()
    {
        const Token& token = m_tokens[m_cursor];
        if (m_cursor + 1 < m_tokens.size())
            ++m_cursor;
        return token;
    }
    const Token& peek_at(std::size_t n) const
    {
        std::size_t index = m_cursor + n;
        return m_tokens[index < m_tokens.size() ? index : m_tokens.size() - 1];
    }
    const Token& previous() const { return m_tokens[m_cursor == 0 ? 0 : m_cursor - 1]; }
    Pos pos() const { return cur().pos; }
    bool is_punct(Punct p) const { return is_punct_tok(cur(), p); }
    bool is_punct_at(std::size_t n, Punct p) const { return is_punct_tok(peek_at(n), p); }
    static bool is_punct_tok(const Token& token, Punct p)
    {
        auto* punct = token.tok.as<Tok::Punct>();
        return punct && punct->id == p;
    }
    bool is_kw(std::string_view word) const { return is_kw_tok(cur(), word); }
    bool is_kw_at(std::size_t n, std::string_view word) const { return is_kw_tok(peek_at(n), word); }
    static bool is_kw_tok(const Token& token, std::string_view word)
    {
        auto* ident = token.tok.as<Tok::Ident>();
        return ident && is_word(ident->name.text(), word);
    }
    bool eat(Punct p)
    {
        if (!is_punct(p))
            return false;
        advance();
        return true;
    }
    bool eat_kw(std::string_view word)
    {
        if (!is_kw(word))
            return false;
        advance();
        return true;
    }
    PResult<void> expect(Punct p);
    PResult<void> expect_kw(std::string_view word);

    // Errors.
    static std::uint32_t width(const Token& token);
    ParseError err_at(const Token& token, std::string message) const;
    ParseError err_here(std::string message) const { return err_at(cur(), std::move(message)); }
    ParseError err_pos(Pos pos, std::string message, std::uint32_t len) const;
    ParseError span_err(Pos start, std::string message) const;
    ParseError unexpected() const { return unexpected_at(cur()); }
    ParseError unexpected_at(const Token& token) const;
    // One more nesting level, refused past MAX_NESTING at the current token.
    PResult<void> enter()
    {
        if (++m_depth > MAX_NESTING) [[unlikely]]
            return std::unexpected(too_deep());
        return {};
    }
    void leave() { --m_depth; }
    [[gnu::noinline]] ParseError too_deep() const;

    // Programs and directives.
    PResult<void> consume_semicolon();
    bool directive_strict() const;

    // Operators. Helpers that take the result by reference finish it in place.
    PResult<ast::Expr> expression(bool no_in);
    // `in_literal`: an element or property value of an array or object literal, whose
    // shorthand initialisers the enclosing assignment checks (they may still become
    // pattern defaults there).
    PResult<ast::Expr> assign(bool no_in, bool in_literal = false);
    PResult<ast::Expr> conditional_assignment(bool no_in, bool in_literal);
    PResult<ast::Expr> conditional(bool no_in);
    PResult<ast::Expr> binary(std::uint8_t min_prec, bool no_in);
    PResult<ast::Expr> unary();
    [[gnu::noinline]] void sequence(PResult<ast::Expr>& result, Pos start, bool no_in);
    [[gnu::noinline]] void assignment(PResult<ast::Expr>& result, std::size_t first, bool no_in, bool in_literal);
    [[gnu::noinline]] PResult<ast::Expr> yield_expr(bool no_in);
    [[gnu::noinline]] void conditional_branches(PResult<ast::Expr>& result, bool no_in);
    [[gnu::noinline]] PResult<ast::Expr> private_in(bool no_in);
    [[gnu::noinline]] void binary_operators(PResult<ast::Expr>& result, std::uint8_t min_prec, bool no_in);
    [[gnu::noinline]] PResult<ast::Expr> prefixed();
    PResult<ast::Expr> postfix();
    [[gnu::noinline]] void postfix_update(PResult<ast::Expr>& result, const Token& first);
    static bool is_update_target(const ast::Expr& expr);

    // Member, call and primary expressions.
    PResult<ast::Expr> lhs_expression();
    [[gnu::noinline]] void suffixes(PResult<ast::Expr>& result, Pos first);
    PResult<ast::Expr> lhs_head();
    [[gnu::noinline]] PResult<ast::Expr> import_head();
    [[gnu::noinline]] PResult<ast::Expr> super_head();
    PResult<ast::Expr> new_expr();
    PResult<std::vector<ast::ArrElem>> arguments();
    PResult<ast::Expr> primary();
    [[gnu::noinline]] PResult<ast::Expr> primary_token();
    PResult<ast::Expr> paren_expression();
    PResult<ast::Expr> array_literal();
    PResult<void> strict_number_check(const Token& token) const;
    PResult<JsStr> ident_name_any();
    std::optional<JsStr> ident_name_here() const;
    bool ident_usable(const Token& token) const;
    // Whether a name that is not a reserved word may name a binding or reference here.
    bool name_usable(const Tok::Ident& ident) const;
    // Arrows: whether an arrow function begins at the current token, and whether it is async.
    enum class ArrowHead : std::uint8_t { None, Plain, Async };
    ArrowHead arrow_ahead();
    bool bracket_scan(std::size_t open);
    void match_brackets(std::size_t open);
    [[gnu::noinline]] void settle_arrow_head(PResult<ast::Expr>& result, std::size_t open, std::uint32_t depth);
    PResult<ast::Expr> arrow(bool is_async, bool no_in);
    PResult<ast::MemberProp> member_name();
    PResult<ast::MemberProp> computed_member();

    // Object and template literals.
    PResult<ast::Expr> object_literal();
    PResult<ast::PropKey> prop_key();
    struct TemplateParts {
        std::vector<std::optional<JsStr>> cooked;
        std::vector<JsStr> raw;
        std::vector<ast::Expr> exprs;
    };
    PResult<TemplateParts> template_parts(bool tagged);
    PResult<ast::Expr> tagged_template(ast::Expr tag);

    // Patterns.
    PResult<JsStr> binding_ident();
    PResult<ast::Pattern> binding_target();
    PResult<ast::Pattern> binding_array();
    PResult<ast::Pattern> binding_object();
    // Both take the expression apart (moving its pieces into the pattern).
    PResult<ast::Pattern> to_pattern(ast::Expr&& expr, std::size_t first);
    PResult<ast::PatElem> to_pat_elem(ast::Expr&& expr, std::size_t first);

    // Functions.
    PResult<ast::FuncRef> function(bool is_async, bool is_declaration, Pos pos);
    PResult<ast::FuncRef> function_rest(std::optional<JsStr> name, ast::FuncKind kind, bool is_async,
                                        bool is_generator, Pos pos, std::uint64_t start);
    struct Params {
        std::vector<ast::PatElem> params;
        std::optional<ast::Pattern> rest;
    };
    PResult<Params> params();

    // Statements.
    PResult<ast::Stmt> statement_list_item(bool top_level);
    [[gnu::noinline]] PResult<ast::Stmt> declaration_item(bool top_level);
    PResult<ast::Stmt> statement();
    PResult<ast::Stmt> sub_statement();
    PResult<std::vector<ast::Stmt>> block();
    PResult<std::vector<ast::Declarator>> declarators(ast::DeclKind kind, bool in_for_head);
    PResult<std::vector<ast::Declarator>> declarators_from(ast::DeclKind kind, bool in_for_head, ast::Pattern first,
                                                           std::size_t first_token);
    bool let_is_decl() const;
    [[gnu::noinline]] PResult<ast::Stmt> declaration(ast::DeclKind kind);
    [[gnu::noinline]] PResult<ast::Stmt> function_declaration();
    [[gnu::noinline]] PResult<ast::Stmt> block_statement();
    [[gnu::noinline]] PResult<ast::Stmt> if_statement();
    [[gnu::noinline]] PResult<ast::Stmt> do_while_statement();
    [[gnu::noinline]] PResult<ast::Stmt> while_statement();
    [[gnu::noinline]] PResult<ast::Stmt> with_statement();
    [[gnu::noinline]] PResult<ast::Stmt> for_statement();
    [[gnu::noinline]] PResult<ast::Stmt> try_statement();
    [[gnu::noinline]] PResult<ast::Stmt> switch_statement();
    [[gnu::noinline]] PResult<ast::Stmt> jump_statement(bool is_break);
    [[gnu::noinline]] PResult<ast::Stmt> throw_statement();
    [[gnu::noinline]] PResult<ast::Stmt> return_statement();
    [[gnu::noinline]] PResult<ast::Stmt> labeled_statement();
    [[gnu::noinline]] PResult<ast::Stmt> expression_statement();

    // Classes.
    PResult<ast::ClassRef> class_def(bool is_declaration);

    // Modules.
    PResult<ast::Stmt> import_decl();
    PResult<ast::Stmt> import_from(std::vector<ast::ImportName> names, Pos at);
    PResult<ast::Stmt> export_decl();
    PResult<JsStr> module_specifier();

    std::vector<Token> m_tokens;
    std::size_t m_cursor = 0;
    std::u32string_view m_source;
    std::vector<std::pair<JsStr, bool>> m_labels;
    std::uint32_t m_loop_depth = 0;
    std::uint32_t m_break_depth = 0;
    bool m_in_function = false;
    bool m_in_async = false;
    bool m_in_generator = false;
    bool m_strict = false;
    bool m_super_call = false;
    bool m_super_prop = false;
    bool m_in_class_init = false;
    bool m_is_module = false;
    bool m_needs_module = false;
    bool m_module_await = false;

    // The items of the lists being read (see ScratchStack).
    ScratchStack<ast::Stmt> m_stmt_scratch;
    ScratchStack<ast::ArrElem> m_elem_scratch;
    ScratchStack<ast::Prop> m_prop_scratch;
    ScratchStack<ast::PatElem> m_param_scratch;
    // The names a parameter list binds, kept between functions for their storage.
    std::vector<std::pair<JsStr, Pos>> m_param_names;

    // Nesting levels open now.
    std::uint32_t m_depth = 0;
    // For each opening bracket token, the index of the token that brings the bracket
    // count back to where it was (the token count when none does). Filled by
    // match_brackets for the openers of the tokens it walked, the last walk being
    // [m_matched_from, m_matched_to]; entries of other tokens are left unset.
    std::unique_ptr<std::size_t[]> m_closers;
    std::size_t m_matched_from = 1;
    std::size_t m_matched_to = 0;
    std::vector<std::size_t> m_open_brackets;
    // The "(" whose arrow test arrow_ahead left to the parenthesised expression there.
    std::size_t m_open_arrow_head = static_cast<std::size_t>(-1);
};

// Leaves a nesting level when the scope ends.
struct Level {
    explicit Level(Parser& parser) : m_parser(parser) { }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    ~Level() { m_parser.leave(); }

private:
    Parser& m_parser;
};

} // namespace hv::jsvm::parser
