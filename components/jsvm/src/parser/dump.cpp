// Readable tree dumps: one node per line, "(Kind details @line:col", children indented
// below, closing parentheses at the end of the last child's line. The walk keeps its
// own stack, so any tree the parser builds can be dumped.
#include "hv/jsvm/ast.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "hv/jsvm/numconv.hpp"
#include "hv/jsvm/parser.hpp"

namespace hv::jsvm::ast {

namespace {

// Turns syntax trees into indented text, expanding one node at a time. An expand overload builds a
// Group, which is a header line and a list of children. A child is either a pointer to a real tree
// node or a shared Group made up for a part without a node of its own, such as "Param" or "Else".
// print takes a child from its stack, expands it, writes the header and pushes the children. The
// pointers only borrow from the tree, so it must stay unchanged until print returns.
struct Group;
using Child = std::variant<const Expr*, const Pattern*, const Stmt*, const Func*, const Class*, std::shared_ptr<Group>>;

// A node to print: its header line and its children.
struct Group {
    // Holds neither parentheses nor indentation; print adds both, because only it knows the depth.
    std::string header;
    // Kept in printing order.
    std::vector<Child> children;
};

std::string at(Pos pos) { return fmt::format("@{}:{}", pos.line, pos.col); }

// Child names Group before it is complete, so the variant can hold it only through a pointer. The
// pointer is a shared one because the braced child lists used throughout are copied into their
// vector, which a unique pointer would not allow.
std::shared_ptr<Group> group(std::string header, std::vector<Child> children = {})
{
    return std::make_shared<Group>(Group { std::move(header), std::move(children) });
}

std::string_view decl_text(DeclKind kind)
{
    switch (kind) {
    case DeclKind::Var: return "var";
    case DeclKind::Let: return "let";
    case DeclKind::Const: return "const";
    }
    // Reached only by a value outside the enum; the switch returns for the three known ones.
    return "var";
}

// Indexed by the enum's value, so the texts must keep its order. The class parser's cast from
// MethodKind to FuncKind depends on the same order: value 4 is "setter" here.
std::string_view func_kind_text(FuncKind kind)
{
    constexpr std::string_view texts[] = { "normal", "arrow", "method", "getter", "setter", "constructor", "derived" };
    return texts[static_cast<std::size_t>(kind)];
}

// As with func_kind_text, the position of a text is the enum's value, and a new kind needs a text
// at its own place.
std::string_view method_kind_text(MethodKind kind)
{
    constexpr std::string_view texts[] = { "method", "get", "set" };
    return texts[static_cast<std::size_t>(kind)];
}

// A key in a header, with its expression as a child when it is computed.
std::string key_text(const PropKey& key, std::vector<Child>& children)
{
    // Quoted because a property name may be any string, including one with spaces or line breaks.
    if (auto* named = std::get_if<PropKey::Named>(&key.v))
        return quote(named->name.text());
    if (auto* priv = std::get_if<PropKey::Private>(&key.v))
        return "#" + std::string(priv->name.text());
    // The caller passes the list of the node that owns the key and calls this before adding the
    // value, so the key's expression comes first. `{[a]: b}` gives "KeyValue []" with a "Computed"
    // group and then b.
    children.push_back(group("Computed", { std::get<PropKey::Computed>(key.v).expr.get() }));
    return "[]";
}

// Shared by array literals, calls, new and super calls. A plain item is added without a wrapper,
// while `[a, , ...b]` gives a, "Hole" and a "Spread" group around b, so the gap stays visible.
void add_args(const std::vector<ArrElem>& args, std::vector<Child>& children)
{
    for (const ArrElem& arg : args) {
        if (auto* item = std::get_if<ArrElem::Item>(&arg.v))
            children.push_back(&item->expr);
        else if (auto* spread = std::get_if<ArrElem::Spread>(&arg.v))
            children.push_back(group("Spread", { &spread->expr }));
        else
            children.push_back(group("Hole"));
    }
}

void add_stmts(const std::vector<Stmt>& stmts, std::vector<Child>& children)
{
    // Takes the address of each element in place, so the vector must not grow or move while the
    // dump runs.
    for (const Stmt& stmt : stmts)
        children.push_back(&stmt);
}

// Without a default the pattern itself is the child. `[a = 1]` gives a "Default" group holding
// first the pattern a, then the 1.
Child pat_elem(const PatElem& elem)
{
    if (!elem.default_value)
        return &elem.target;
    return group("Default", { &elem.target, &*elem.default_value });
}

// Returns the header part and adds a computed key to the children. `a.b` gives ".b", `a?.b` gives
// "?.b", `a.#c` gives ".#c" and `a?.[k]` gives "?.[]" with k as a child.
std::string member_text(const MemberProp& prop, bool optional, std::vector<Child>& children)
{
    std::string dot = optional ? "?." : ".";
    if (auto* named = std::get_if<MemberProp::Named>(&prop.v))
        return dot + std::string(named->name.text());
    if (auto* priv = std::get_if<MemberProp::Private>(&prop.v))
        return dot + "#" + std::string(priv->name.text());
    // Added directly, without the "Computed" group that key_text uses; the "[]" in the header
    // already tells it apart.
    children.push_back(std::get<MemberProp::Computed>(prop.v).expr.get());
    return optional ? "?.[]" : "[]";
}

// The visitor returns the header text and fills the children through c as it goes. The order of
// the push_back calls is therefore the order of the printed lines.
Group expand(const Expr& expr)
{
    Group out;
    std::vector<Child>& c = out.children;
    std::string head = std::visit(
        [&](const auto& kind) -> std::string {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, ExprKind::Num>) {
                return "Num " + numconv::number_to_string(kind.value);
            } else if constexpr (std::is_same_v<K, ExprKind::BigInt>) {
                return fmt::format("BigInt {}n", kind.digits.text());
            } else if constexpr (std::is_same_v<K, ExprKind::Str>) {
                return "Str " + quote(kind.value.text());
            } else if constexpr (std::is_same_v<K, ExprKind::Bool>) {
                return kind.value ? "Bool true" : "Bool false";
            } else if constexpr (std::is_same_v<K, ExprKind::Null>) {
                return "Null";
            } else if constexpr (std::is_same_v<K, ExprKind::Template>) {
                // A template has one more text piece than it has expressions, which the bounds
                // check allows for. A template with the pieces a, b, c around x and y prints a, x,
                // b, y, c.
                for (std::size_t i = 0; i < kind.pieces->quasis.size(); ++i) {
                    c.push_back(group("Quasi " + quote(kind.pieces->quasis[i].text())));
                    if (i < kind.pieces->exprs.size())
                        c.push_back(&kind.pieces->exprs[i]);
                }
                return "Template";
            } else if constexpr (std::is_same_v<K, ExprKind::TaggedTemplate>) {
                c.push_back(kind.tag.get());
                for (std::size_t i = 0; i < kind.pieces->raw.size(); ++i) {
                    // A tagged template may contain an escape that has no cooked value. The bare
                    // word "absent" marks it and cannot be mistaken for a piece of that text,
                    // which would be in quotes.
                    std::string cooked = kind.pieces->cooked[i] ? quote(kind.pieces->cooked[i]->text()) : "absent";
                    c.push_back(group(fmt::format("Quasi {} raw {}", cooked, quote(kind.pieces->raw[i].text()))));
                    if (i < kind.pieces->exprs.size())
                        c.push_back(&kind.pieces->exprs[i]);
                }
                return "TaggedTemplate";
            } else if constexpr (std::is_same_v<K, ExprKind::Regex>) {
                return fmt::format("Regex /{}/{}", kind.pattern.text(), kind.flags.text());
            } else if constexpr (std::is_same_v<K, ExprKind::Ident>) {
                return "Ident " + std::string(kind.name.text());
            } else if constexpr (std::is_same_v<K, ExprKind::This>) {
                return "This";
            } else if constexpr (std::is_same_v<K, ExprKind::Array>) {
                add_args(kind.elems, c);
                return "Array";
            } else if constexpr (std::is_same_v<K, ExprKind::Object>) {
                for (const Prop& prop : kind.props) {
                    if (auto* key_value = std::get_if<Prop::KeyValue>(&prop.v)) {
                        // A list of its own for this property; key_text may put a computed key in
                        // it ahead of the value.
                        std::vector<Child> children;
                        std::string key = key_text(key_value->key, children);
                        children.push_back(&key_value->value);
                        c.push_back(group("KeyValue " + key, std::move(children)));
                    } else if (auto* shorthand = std::get_if<Prop::Shorthand>(&prop.v)) {
                        // A shorthand property has no child node that would show a position, so
                        // its own goes into the header.
                        c.push_back(group(fmt::format("Shorthand {} {}", shorthand->name.text(), at(shorthand->pos))));
                    } else if (auto* method = std::get_if<Prop::Method>(&prop.v)) {
                        std::vector<Child> children;
                        std::string key = key_text(method->key, children);
                        children.push_back(method->func.get());
                        c.push_back(group(fmt::format("Method {} {}", method_kind_text(method->kind), key),
                                          std::move(children)));
                    } else {
                        // The remaining alternative. std::get throws if Prop ever gains a kind
                        // that has no branch above.
                        c.push_back(group("Spread", { &std::get<Prop::Spread>(prop.v).expr }));
                    }
                }
                return "Object";
            } else if constexpr (std::is_same_v<K, ExprKind::Function>) {
                c.push_back(kind.func.get());
                return "Function";
            } else if constexpr (std::is_same_v<K, ExprKind::Class>) {
                c.push_back(kind.cls.get());
                return "Class";
            } else if constexpr (std::is_same_v<K, ExprKind::Unary>) {
                c.push_back(kind.arg.get());
                return "Unary " + std::string(op_text(kind.op));
            } else if constexpr (std::is_same_v<K, ExprKind::Update>) {
                // The operand is the only child, so `++a` and `a++` differ in the header alone:
                // "Update ++ prefix" and "Update ++ postfix".
                c.push_back(kind.arg.get());
                return fmt::format("Update {} {}", kind.increment ? "++" : "--", kind.prefix ? "prefix" : "postfix");
            } else if constexpr (std::is_same_v<K, ExprKind::Binary>) {
                c.push_back(kind.left.get());
                c.push_back(kind.right.get());
                return "Binary " + std::string(op_text(kind.op));
            } else if constexpr (std::is_same_v<K, ExprKind::Logical>) {
                c.push_back(kind.left.get());
                c.push_back(kind.right.get());
                return "Logical " + std::string(op_text(kind.op));
            } else if constexpr (std::is_same_v<K, ExprKind::Assign>) {
                c.push_back(kind.target.get());
                c.push_back(kind.value.get());
                return "Assign " + kind.op.text();
            } else if constexpr (std::is_same_v<K, ExprKind::Conditional>) {
                c.push_back(kind.test.get());
                c.push_back(kind.cons.get());
                c.push_back(kind.alt.get());
                return "Conditional";
            } else if constexpr (std::is_same_v<K, ExprKind::Call>) {
                // The callee is always the first child and the arguments follow, so a call without
                // arguments has exactly one child.
                c.push_back(kind.callee.get());
                add_args(kind.args, c);
                return kind.optional ? "Call optional" : "Call";
            } else if constexpr (std::is_same_v<K, ExprKind::New>) {
                c.push_back(kind.callee.get());
                add_args(kind.args, c);
                return "New";
            } else if constexpr (std::is_same_v<K, ExprKind::Member>) {
                // Must come before member_text, which appends a computed key: for `a[k]` the
                // object a is printed before k.
                c.push_back(kind.object.get());
                return "Member " + member_text(kind.prop, kind.optional, c);
            } else if constexpr (std::is_same_v<K, ExprKind::OptChain>) {
                // A node of its own around the whole chain. Which links are optional is shown by
                // the "?." of the Member headers and the "optional" of the Call headers inside it.
                c.push_back(kind.chain.get());
                return "OptChain";
            } else if constexpr (std::is_same_v<K, ExprKind::Seq>) {
                for (const Expr& item : kind.items)
                    c.push_back(&item);
                return "Seq";
            } else if constexpr (std::is_same_v<K, ExprKind::Yield>) {
                // The argument may be missing, as in a bare `yield`; a null pointer must not get
                // into the children, since print dereferences each one.
                if (kind.arg)
                    c.push_back(kind.arg.get());
                return kind.delegate ? "Yield*" : "Yield";
            } else if constexpr (std::is_same_v<K, ExprKind::Await>) {
                c.push_back(kind.arg.get());
                return "Await";
            } else if constexpr (std::is_same_v<K, ExprKind::SuperMember>) {
                return "SuperMember " + member_text(kind.prop, false, c);
            } else if constexpr (std::is_same_v<K, ExprKind::SuperCall>) {
                add_args(kind.args, c);
                return "SuperCall";
            } else if constexpr (std::is_same_v<K, ExprKind::NewTarget>) {
                return "NewTarget";
            } else if constexpr (std::is_same_v<K, ExprKind::ImportMeta>) {
                return "ImportMeta";
            } else if constexpr (std::is_same_v<K, ExprKind::ImportCall>) {
                c.push_back(kind.specifier.get());
                return "ImportCall";
            } else if constexpr (std::is_same_v<K, ExprKind::PrivateIn>) {
                c.push_back(kind.right.get());
                return fmt::format("PrivateIn #{}", kind.name.text());
            } else {
                // Makes the build fail when ExprKind gets a new alternative without a branch
                // above, instead of printing it under a wrong name.
                static_assert(std::is_same_v<K, ExprKind::CoverInit>);
                c.push_back(kind.default_value.get());
                return "CoverInit " + std::string(kind.name.text());
            }
        },
        expr.kind);
    out.header = head + " " + at(expr.pos);
    return out;
}

// Among patterns only PIdent prints a position. PExpr, PArray and PObject leave it to the nodes
// below them.
Group expand(const Pattern& pattern)
{
    Group out;
    std::vector<Child>& c = out.children;
    if (auto* ident = std::get_if<Pattern::Ident>(&pattern.v)) {
        out.header = fmt::format("PIdent {} {}", ident->name.text(), at(ident->pos));
    } else if (auto* expr = std::get_if<Pattern::Expr>(&pattern.v)) {
        out.header = "PExpr";
        c.push_back(&expr->expr);
    } else if (auto* array = std::get_if<Pattern::Array>(&pattern.v)) {
        out.header = "PArray";
        // An empty element is a skipped position, as in `[, a]`, and prints as "Hole" so that the
        // later elements keep their places. The explicit Child gives both arms of the conditional
        // the same type.
        for (const auto& elem : array->elems)
            c.push_back(elem ? pat_elem(*elem) : Child(group("Hole")));
        if (array->rest)
            c.push_back(group("Rest", { array->rest.get() }));
    } else {
        auto& object = std::get<Pattern::Object>(pattern.v);
        out.header = "PObject";
        for (const PatProp& prop : object.props) {
            std::vector<Child> children;
            std::string key = key_text(prop.key, children);
            children.push_back(&prop.target);
            // Here the target is already a sibling, so "Default" holds just the default value,
            // unlike the group pat_elem builds, which holds both.
            if (prop.default_value)
                children.push_back(group("Default", { &*prop.default_value }));
            c.push_back(group("PProp " + key, std::move(children)));
        }
        // Added after the properties, matching its place at the end of the source pattern.
        if (object.rest)
            c.push_back(group("Rest", { object.rest.get() }));
    }
    return out;
}

// Serves both variable statements and the first clause of a for loop. The name starts the header,
// so a for loop gets "Init let"; for a variable statement the caller uses only the children.
std::shared_ptr<Group> declarators(const std::vector<Declarator>& decls, DeclKind kind, std::string_view name)
{
    std::vector<Child> children;
    for (const Declarator& decl : decls) {
        std::vector<Child> parts { &decl.target };
        // A declarator without an initialiser has just its target as a child: `let a = 1, b` gives
        // two groups, the first with two children and the second with one.
        if (decl.init)
            parts.push_back(&*decl.init);
        children.push_back(group("Declarator " + at(decl.pos), std::move(parts)));
    }
    return group(fmt::format("{} {}", name, decl_text(kind)), std::move(children));
}

// Separates a loop that declares its variable from one that assigns to an existing target: `for
// (const x of y)` gives "Left const", `for (x of y)` only "Left".
std::shared_ptr<Group> for_head(const ForHead& head)
{
    if (auto* decl = std::get_if<ForHead::Decl>(&head.v))
        return group(fmt::format("Left {}", decl_text(decl->kind)), { &decl->target });
    return group("Left", { &std::get<ForHead::Target>(head.v).target });
}

// Works like the overload for expressions: the branches fill c in printing order and return the
// header, and the position is appended after the visit.
Group expand(const Stmt& stmt)
{
    Group out;
    std::vector<Child>& c = out.children;
    std::string head = std::visit(
        [&](const auto& kind) -> std::string {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, StmtKind::ExprStmt>) {
                c.push_back(&kind.expr);
                return "ExprStmt";
            } else if constexpr (std::is_same_v<K, StmtKind::VarDecl>) {
                // Only the children are taken over. The declarators then sit directly under
                // "VarDecl" with no extra level between them; the header made by declarators is
                // dropped.
                auto list = declarators(kind.decls, kind.kind, "");
                for (auto& child : list->children)
                    c.push_back(child);
                return fmt::format("VarDecl {}", decl_text(kind.kind));
            } else if constexpr (std::is_same_v<K, StmtKind::FuncDecl>) {
                c.push_back(kind.func.get());
                return "FuncDecl";
            } else if constexpr (std::is_same_v<K, StmtKind::ClassDecl>) {
                c.push_back(kind.cls.get());
                return "ClassDecl";
            } else if constexpr (std::is_same_v<K, StmtKind::Return>) {
                if (kind.arg)
                    c.push_back(&*kind.arg);
                return "Return";
            } else if constexpr (std::is_same_v<K, StmtKind::If>) {
                c.push_back(&kind.test);
                c.push_back(kind.cons.get());
                // The wrapper tells the alternative from the consequence, and also keeps the else
                // of a nested if easy to assign.
                if (kind.alt)
                    c.push_back(group("Else", { kind.alt.get() }));
                return "If";
            } else if constexpr (std::is_same_v<K, StmtKind::For>) {
                // Each of the three clauses may be missing and is then left out, so the present
                // ones carry a label. `for (;;) x` has the body as its only child, and `for (; a;)
                // x` a "Test" group before it.
                if (kind.init) {
                    if (auto* decl = std::get_if<ForInit::Decl>(&kind.init->v))
                        c.push_back(declarators(decl->decls, decl->kind, "Init"));
                    else
                        c.push_back(group("Init", { &std::get<ForInit::Expr>(kind.init->v).expr }));
                }
                if (kind.test)
                    c.push_back(group("Test", { &*kind.test }));
                if (kind.update)
                    c.push_back(group("Update", { &*kind.update }));
                c.push_back(kind.body.get());
                return "For";
            } else if constexpr (std::is_same_v<K, StmtKind::ForIn> || std::is_same_v<K, StmtKind::ForOf>) {
                // The group is built on the spot because the loop's left side has no overload of
                // expand; the right side and the body are real nodes.
                c.push_back(for_head(*kind.left));
                c.push_back(&kind.right);
                c.push_back(kind.body.get());
                std::string name = std::is_same_v<K, StmtKind::ForIn> ? "ForIn" : "ForOf";
                return kind.is_await ? name + " await" : name;
            } else if constexpr (std::is_same_v<K, StmtKind::While>) {
                c.push_back(&kind.test);
                c.push_back(kind.body.get());
                return "While";
            } else if constexpr (std::is_same_v<K, StmtKind::With>) {
                c.push_back(&kind.object);
                c.push_back(kind.body.get());
                return "With";
            } else if constexpr (std::is_same_v<K, StmtKind::DoWhile>) {
                // The body comes first, as in the source, which is the reverse of "While".
                c.push_back(kind.body.get());
                c.push_back(&kind.test);
                return "DoWhile";
            } else if constexpr (std::is_same_v<K, StmtKind::Break> || std::is_same_v<K, StmtKind::Continue>) {
                std::string name = std::is_same_v<K, StmtKind::Break> ? "Break" : "Continue";
                // Without a label the header is the bare word; with one it reads "Break outer".
                return kind.label ? name + " " + std::string(kind.label->text()) : name;
            } else if constexpr (std::is_same_v<K, StmtKind::Throw>) {
                c.push_back(&kind.arg);
                return "Throw";
            } else if constexpr (std::is_same_v<K, StmtKind::Try>) {
                std::vector<Child> block;
                add_stmts(kind.block, block);
                c.push_back(group("Block", std::move(block)));
                // The handler and its parameter are optional separately: `catch {}` gives a
                // "Catch" group without "Param", and a try with only finally gives no "Catch" at
                // all.
                if (kind.handler) {
                    std::vector<Child> handler;
                    if (kind.param)
                        handler.push_back(group("Param", { &*kind.param }));
                    add_stmts(*kind.handler, handler);
                    c.push_back(group("Catch", std::move(handler)));
                }
                // Tests for presence, not for content, so an empty `finally {}` still prints
                // "(Finally)".
                if (kind.finalizer) {
                    std::vector<Child> finalizer;
                    add_stmts(*kind.finalizer, finalizer);
                    c.push_back(group("Finally", std::move(finalizer)));
                }
                return "Try";
            } else if constexpr (std::is_same_v<K, StmtKind::Switch>) {
                c.push_back(&kind.disc);
                for (const Case& clause : kind.cases) {
                    std::vector<Child> children;
                    // A clause without a test is the default clause, and its header says so. It
                    // stays at its place among the cases, as the order matters for falling
                    // through.
                    if (clause.test)
                        children.push_back(&*clause.test);
                    add_stmts(clause.body, children);
                    // A clause is no statement and gets no position from the line at the end of
                    // this function, so it is added here.
                    c.push_back(group((clause.test ? "Case " : "Default ") + at(clause.pos), std::move(children)));
                }
                return "Switch";
            } else if constexpr (std::is_same_v<K, StmtKind::Block>) {
                add_stmts(kind.body, c);
                return "Block";
            } else if constexpr (std::is_same_v<K, StmtKind::Labeled>) {
                c.push_back(kind.body.get());
                return "Labeled " + std::string(kind.label.text());
            } else if constexpr (std::is_same_v<K, StmtKind::Import>) {
                for (const ImportName& name : kind.names) {
                    if (auto* def = std::get_if<ImportName::Default>(&name.v))
                        c.push_back(group("Default " + std::string(def->local.text())));
                    else if (auto* ns = std::get_if<ImportName::Namespace>(&name.v))
                        c.push_back(group("Namespace " + std::string(ns->local.text())));
                    else {
                        auto& named = std::get<ImportName::Named>(name.v);
                        // Two names are shown even where they are the same: `import { a } from
                        // "m"` gives `Named "a" as a`. The imported name is in quotes, the local
                        // one is not.
                        c.push_back(group(fmt::format("Named {} as {}", quote(named.imported.text()), named.local.text())));
                    }
                }
                return "Import " + quote(kind.source.text());
            } else if constexpr (std::is_same_v<K, StmtKind::Export>) {
                const ExportKind& export_kind = kind.kind;
                if (auto* decl = std::get_if<ExportKind::Decl>(&export_kind.v)) {
                    // The exported declaration is a full statement node, so it is expanded with a
                    // header and position of its own.
                    c.push_back(decl->stmt.get());
                    return "Export";
                }
                if (auto* decl = std::get_if<ExportKind::DefaultDecl>(&export_kind.v)) {
                    c.push_back(decl->stmt.get());
                    return "Export default";
                }
                if (auto* named = std::get_if<ExportKind::Named>(&export_kind.v)) {
                    for (const auto& [local, exported] : named->specs)
                        c.push_back(group(fmt::format("Spec {} as {}", local.text(), exported.text())));
                    // A list of names may re-export from another module; only then is there a
                    // source to show.
                    return named->source ? "Export from " + quote(named->source->text()) : "Export";
                }
                if (auto* all = std::get_if<ExportKind::All>(&export_kind.v)) {
                    // The alias brings its own leading space, so the header reads "Export * from"
                    // without one and "Export * as ns from" with one.
                    std::string alias = all->alias ? fmt::format(" as {}", all->alias->text()) : "";
                    return fmt::format("Export *{} from {}", alias, quote(all->source.text()));
                }
                // Has the same header as a default declaration. The child tells them apart: an
                // expression here, a statement there.
                c.push_back(&std::get<ExportKind::Default>(export_kind.v).expr);
                return "Export default";
            } else if constexpr (std::is_same_v<K, StmtKind::Empty>) {
                return "Empty";
            } else {
                static_assert(std::is_same_v<K, StmtKind::Debugger>);
                return "Debugger";
            }
        },
        stmt.kind);
    out.header = head + " " + at(stmt.pos);
    return out;
}

// Puts kind, name, flags, position and source range into the header, followed by the parameters,
// the rest parameter and the body as children.
Group expand(const Func& func)
{
    Group out;
    // Each flag starts with a space, so the format string needs none and a function without flags
    // leaves no gap. A strict async method f reads `Func method "f" async strict`.
    std::string flags;
    if (func.is_async)
        flags += " async";
    if (func.is_generator)
        flags += " generator";
    if (func.strict)
        flags += " strict";
    // Quoted because a method takes its name from a property key, which may be any string; an
    // unnamed function prints nothing here.
    std::string name = func.name ? " " + quote(func.name->text()) : "";
    // The doubled braces of fmt are not needed for this bracket pair. The range is half open:
    // "[0,12)" covers 12 characters, from 0 to 11.
    out.header = fmt::format("Func {}{}{} {} [{},{})", func_kind_text(func.kind), name, flags, at(func.pos),
                             func.start, func.end);
    // Each parameter gets a wrapper, so it cannot be confused with the body's statements, which
    // are added to the same list without one.
    for (const PatElem& param : func.params)
        out.children.push_back(group("Param", { pat_elem(param) }));
    if (func.rest)
        out.children.push_back(group("Rest", { &*func.rest }));
    // A block body adds its statements directly. An arrow function with an expression body, such
    // as `x => x`, gets a "Body" group instead, which sets it apart from a block with one
    // statement.
    if (auto* block = std::get_if<FuncBody::Block>(&func.body.v))
        add_stmts(block->stmts, out.children);
    else
        out.children.push_back(group("Body", { std::get<FuncBody::Expr>(func.body.v).expr.get() }));
    return out;
}

Group expand(const Class& cls)
{
    Group out;
    std::string name = cls.name ? " " + std::string(cls.name->text()) : "";
    out.header = fmt::format("ClassDef{} {} [{},{})", name, at(cls.pos), cls.start, cls.end);
    if (cls.heritage)
        out.children.push_back(group("Extends", { cls.heritage.get() }));
    // The parser keeps the constructor outside the member list, so it is printed ahead of the
    // members wherever it stood in the class.
    if (cls.constructor)
        out.children.push_back(group("Constructor", { cls.constructor.get() }));
    // The members keep their source order, static and instance ones mixed, so the dump shows the
    // order in which they were written.
    for (const ClassMember& member : cls.members) {
        if (auto* method = std::get_if<ClassMember::Method>(&member.v)) {
            std::vector<Child> children;
            std::string key = key_text(method->key, children);
            // No position in the header that follows, since the function node below it prints one.
            children.push_back(method->func.get());
            out.children.push_back(group(fmt::format("Method{} {} {}", method->is_static ? " static" : "",
                                                     method_kind_text(method->kind), key),
                                         std::move(children)));
        } else if (auto* field = std::get_if<ClassMember::Field>(&member.v)) {
            std::vector<Child> children;
            std::string key = key_text(field->key, children);
            // `x;` has no value and prints without a child, unlike `x = undefined`, which has one.
            if (field->value)
                children.push_back(&*field->value);
            // The position is given here because a field without a value has no child that could
            // show one.
            out.children.push_back(group(fmt::format("Field{} {} {}", field->is_static ? " static" : "", key, at(field->pos)),
                                         std::move(children)));
        } else {
            std::vector<Child> children;
            add_stmts(std::get<ClassMember::StaticBlock>(member.v).body, children);
            out.children.push_back(group("StaticBlock", std::move(children)));
        }
    }
    return out;
}

// Lets the visitor in print treat made-up groups like real nodes. It returns a copy, since a group
// may be shared by several owners.
Group expand(const Group& node) { return node; }

// Walks the tree in depth-first order with a stack on the heap, so deep nesting costs memory there
// and not native stack frames.
std::string print(Child root)
{
    struct Task {
        // A closing task needs no depth, because its parenthesis goes on the current line.
        std::optional<Child> child; // none: close the node
        std::size_t depth;
    };
    std::string out;
    std::vector<Task> tasks;
    tasks.push_back({ std::move(root), 0 });
    bool first = true;
    while (!tasks.empty()) {
        // Moved out before pop_back destroys the slot. The task also keeps a made-up group alive
        // while it is expanded.
        Task task = std::move(tasks.back());
        tasks.pop_back();
        if (!task.child) {
            out.push_back(')');
            continue;
        }
        Group node = std::visit([](const auto& child) { return expand(*child); }, *task.child);
        // The line break goes before every node except the first, which leaves none at the end and
        // lets closing parentheses pile up behind the last child.
        if (!first)
            out.push_back('\n');
        first = false;
        out.append(task.depth * 2, ' ');
        out.push_back('(');
        out += node.header;
        // Pushed before the children so that it is popped after all of them. A root with children
        // A and B leaves the close task, B and A on the stack, with A on top, and prints "(root",
        // "(A)" and "(B))" on three lines.
        tasks.push_back({ std::nullopt, 0 });
        // Pushed in reverse because the last one pushed is printed first. Moving the children out
        // is fine, as node is a local copy.
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
            tasks.push_back({ std::move(*child), task.depth + 1 });
    }
    return out;
}

} // namespace

std::string quote(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        // Needed for the range check below: where char is signed, a byte from 0x80 up would be
        // negative, count as less than 0x20 and be escaped.
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20 || byte == 0x7F)
                out += fmt::format("\\u{:04x}", byte);
            else
                out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

// The three overloads only wrap the address for print. The text has no line break at its end.
std::string dump(const Expr& expr) { return print(&expr); }
std::string dump(const Pattern& pattern) { return print(&pattern); }
std::string dump(const Stmt& stmt) { return print(&stmt); }

} // namespace hv::jsvm::ast

namespace hv::jsvm::parser {

// The program line stands alone without parentheses, and each statement is dumped as a root of its
// own, starting at column zero. An empty program gives just the first line.
std::string dump(const Program& program)
{
    std::string out = "Program";
    if (program.is_module)
        out += " module";
    if (program.strict)
        out += " strict";
    if (program.needs_module)
        out += " needs_module";
    out.push_back('\n');
    for (const ast::Stmt& stmt : program.body) {
        out += ast::dump(stmt);
        // Needed because a single dump does not end its last line.
        out.push_back('\n');
    }
    return out;
}

} // namespace hv::jsvm::parser
