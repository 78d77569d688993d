// The tree construction stage of the HTML parser: the state of one parse beyond the
// tokenizer (insertion mode, stack of open elements, list of active formatting
// elements, template modes, element pointers, flags) with the Document it builds
// into, the insertion modes and the dispatcher that routes each token to them or to
// the foreign content rules. Nodes are inserted only through the primitives below.
//
// Work stays near-linear on any input: the stack of open elements holds at most
// `max_open_elements` entries (opening one more first pops the current node, so the
// new element becomes its next sibling) and the list of active formatting elements at
// most `max_active_formatting` entries, markers included (pushing an element onto a
// full list first drops its oldest element entry).
// Documents within both limits parse exactly as the standard's algorithm does.
//
// Reconstructing the formatting elements can create up to 512 elements for a few bytes
// of input, again and again, so a document would grow without bound: the elements it
// creates, each counted with its attributes, are limited to one per
// `reconstruct_bytes_per_element` bytes of input (and `reconstruct_allowance`); once
// that is spent, reconstruction creates nothing. Likewise the attributes copied onto
// elements made again from a formatting element's start tag (reconstruction and the
// adoption agency) are limited to one per byte of input (and the allowance); past that
// such elements are made without attributes.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/web/dom/document.hpp"
#include "hv/web/html/tokenizer.hpp"

namespace hv::web::html::tree_builder {

using dom::NodeId;
using tokenizer::Tag;

inline constexpr std::size_t max_open_elements = 512;
inline constexpr std::size_t max_active_formatting = 512;
inline constexpr std::size_t reconstruct_bytes_per_element = 4;
inline constexpr std::size_t reconstruct_allowance = 4096;

enum class CharClass : std::uint8_t { Whitespace, Null, Other };

// The class of one byte of character data (every byte of a multi-byte character is
// Other).
constexpr CharClass char_class_of(char c)
{
    if (c == '\t' || c == '\n' || c == '\f' || c == ' ')
        return CharClass::Whitespace;
    return c == '\0' ? CharClass::Null : CharClass::Other;
}

// The token the tree builder dispatches on: a Characters token holds a run of one class.
struct Tok : tokenizer::Token {
    CharClass char_class = CharClass::Other;
};

enum class InsertionMode : std::uint8_t {
    Initial,
    BeforeHtml,
    BeforeHead,
    InHead,
    InHeadNoscript,
    AfterHead,
    InBody,
    Text,
    InTable,
    InTableText,
    InCaption,
    InColumnGroup,
    InTableBody,
    InRow,
    InCell,
    InTemplate,
    AfterBody,
    InFrameset,
    AfterFrameset,
    AfterAfterBody,
    AfterAfterFrameset,
};

// One entry of the list of active formatting elements: a marker, or an element with a
// copy of the start tag it was created for.
struct Afe {
    bool marker = false;
    Tag tag;
    NodeId node = 0;
    // A digest of the tag's name and attribute set, filled when first needed (0: not
    // yet), so the search for equal entries compares texts only on a digest match.
    std::uint64_t fingerprint = 0;
};

struct InsertionLocation {
    NodeId parent;
    std::optional<NodeId> before;
};

enum class ScopeKind : std::uint8_t { Default, ListItem, Button, Table };

// The Document a tree builder works on: owned (a scripted page's parser) or borrowed
// from the caller (whole-document and fragment parses).
class DocumentRef {
public:
    static DocumentRef owned(dom::Document document);
    static DocumentRef borrowed(dom::Document& document);
    dom::Document& get() { return m_owned ? *m_owned : *m_borrowed; }
    const dom::Document& get() const { return m_owned ? *m_owned : *m_borrowed; }
    bool is_owned() const { return m_owned.has_value(); }

private:
    std::optional<dom::Document> m_owned;
    dom::Document* m_borrowed = nullptr;
};

bool is_heading(std::string_view name);
// The adjusted SVG name of a lower-case tag name, or nothing.
std::optional<std::string_view> svg_tag_adjust(std::string_view name);
void adjust_svg_attrs(std::vector<dom::Attribute>& attrs);
void adjust_mathml_attrs(std::vector<dom::Attribute>& attrs);
// Splits character data into maximal runs of one class and calls `run(text, class)`.
template <typename Run>
void for_each_run(std::string_view text, Run&& run)
{
    std::size_t start = 0;
    while (start < text.size()) {
        CharClass cls = char_class_of(text[start]);
        std::size_t end = start + 1;
        while (end < text.size() && char_class_of(text[end]) == cls)
            ++end;
        if (!run(text.substr(start, end - start), cls))
            return;
        start = end;
    }
}

class TreeBuilder {
public:
    TreeBuilder(tokenizer::Tokenizer tokenizer, DocumentRef doc, bool scripting);

    // The driver: dispatches tokens until the input is parsed to the end (nothing) or
    // a script element closed while `pause_on_scripts` is set (that element).
    std::optional<NodeId> parse_step();
    // The tree construction dispatcher: one token and everything it hands back.
    void dispatch(Tok&& token);
    // The rules of one insertion mode; a returned token is processed again.
    std::optional<Tok> step(InsertionMode mode, Tok&& token);
    void reset_insertion_mode();

    dom::Document& document() { return doc.get(); }

    tokenizer::Tokenizer tokenizer;
    DocumentRef doc;
    InsertionMode mode = InsertionMode::Initial;
    InsertionMode original_mode = InsertionMode::Initial;
    std::vector<InsertionMode> template_modes;
    // Read freely; changed only through the stack and list operations below.
    std::vector<NodeId> open_elements;
    std::deque<Afe> active_formatting;
    std::string pending_table_text;
    std::optional<NodeId> head_element;
    std::optional<NodeId> form_element;
    std::optional<NodeId> context;
    std::optional<NodeId> fragment_root;
    std::optional<NodeId> pending_script;
    bool frameset_ok = true;
    bool foster_parenting = false;
    bool table_text_nonspace = false;
    bool skip_next_newline = false;
    bool scripting = false;
    bool done = false;
    bool pause_on_scripts = false;
    // Set by the entry points whose parse leaves no mutation records: the log is cut
    // back to this length as the parse goes, so it never grows with the document.
    std::optional<std::size_t> log_floor;
    // Elements reconstruction may still create (see above); `Parser::write` adds to it.
    std::size_t reconstruct_budget = 0;
    // Attributes that copies of formatting elements' start tags may still carry.
    std::size_t clone_budget = 0;
    // A select element has been created: the end of the parse looks for selects only
    // then, unless the document is the parser's own (its user may add some).
    bool made_select = false;

    // Stack operations (they keep the membership index in step).
    void push_open(NodeId node);
    void pop_open();
    bool is_open(NodeId node) const { return node < m_open_count.size() && m_open_count[node] > 0; }

    // Primitives.
    InsertionLocation insertion_location(std::optional<NodeId> override_target = std::nullopt);
    NodeId create_element(const Tag& tag, dom::Namespace ns);
    NodeId create_element(Tag&& tag, dom::Namespace ns);
    void insert_node_at(const InsertionLocation& place, NodeId node);
    NodeId insert_html_element(const Tag& tag);
    // The same, taking the token's name and attributes over.
    NodeId insert_html_element(Tag&& tag);
    NodeId insert_foreign_element(const Tag& tag, dom::Namespace ns);
    NodeId insert_html_element_named(std::string_view name);
    void insert_text(std::string_view text);
    void insert_comment(std::string text, std::optional<NodeId> override_target = std::nullopt);
    bool has_in_scope(std::string_view name) const;
    bool has_in_list_scope() const;
    bool has_in_button_scope() const;
    bool has_in_table_scope(std::string_view name) const;
    bool has_node_in_scope(NodeId node) const;
    // The test must pass only tags the tree builder knows by id (is_heading does); other
    // tags are not asked.
    bool has_in_scope_by(bool (*test)(std::string_view)) const;
    bool scope_boundary(ScopeKind kind, NodeId node) const;
    bool special(NodeId node) const;
    // Tests of the entry at an index of `open_elements`, from its kept information.
    bool open_is_special(std::size_t index) const;
    bool open_is_html(std::size_t index) const;
    bool open_is_item(std::size_t index) const;
    // How many open elements are HTML elements of a tag known by id (the name must be one).
    std::uint32_t open_count_of(std::string_view known_name) const;
    // The known tag id of the entry when it is an HTML element, otherwise 0.
    std::uint32_t open_tag_id(std::size_t index) const;
    static std::uint32_t id_of(std::string_view known_name);
    // The highest index below `end` whose entry is an HTML element with an id marked in
    // `ids` (id 0, unknown tags, must not be marked).
    std::optional<std::size_t> next_open_with_id(std::size_t end, const std::array<bool, 256>& ids) const;
    // A tag name prepared for tests of stack entries: its known tag id, or the hash bits
    // of other names; `open` is false when no open element can have the name.
    struct OpenName {
        std::string_view name;
        std::uint32_t id;
        std::uint32_t bucket;
        bool open;
    };
    OpenName open_name(std::string_view name) const;
    bool open_is_named(std::size_t index, const OpenName& key) const;
    // The entry is an element whose tag, lower-cased, is `name` (`key`: the name's hash).
    bool open_lower_name_is(std::size_t index, std::string_view name, std::uint32_t key) const;
    // The walk of the foreign content rule for other end tags: false when the token goes
    // to the insertion mode; otherwise `matched` is the entry to pop down to, if any.
    bool foreign_end_walk(std::string_view name, std::optional<std::size_t>& matched) const;
    void generate_implied_end_tags(std::string_view keep = {});
    void generate_implied_end_tags_thoroughly();
    void close_p();
    void pop_until(std::string_view name);
    void pop_until_any();
    void push_afe(NodeId node, const Tag& tag);
    void reconstruct_afe();
    // A copy of a formatting element's start tag, with its attributes while the clone
    // budget lasts.
    Tag clone_tag(const Tag& tag);
    void remove_from_afe(NodeId node);
    void clear_afe_to_marker();
    void push_marker();
    bool is_html_integration_point(NodeId node) const;
    bool is_mathml_text_integration_point(NodeId node) const;
    void pop_foreign_to_html();

    // Element tests.
    bool is_html(NodeId node, std::string_view name) const;
    bool is_html_in(NodeId node) const;
    std::optional<NodeId> current_node() const
    {
        if (open_elements.empty())
            return std::nullopt;
        return open_elements.back();
    }
    std::optional<NodeId> adjusted_current_node() const
    {
        if (context && open_elements.size() == 1)
            return context;
        return current_node();
    }

    // Insertion modes and their helpers.
    std::optional<Tok> in_head(Tok&& token);
    void parse_rcdata(const Tag& tag);
    void parse_rawtext(const Tag& tag);
    std::optional<Tok> in_body(Tok&& token);
    std::optional<Tok> in_body_start(Tok&& token);
    std::optional<Tok> in_body_end(Tok&& token);
    void adoption_agency(std::string_view subject);
    void any_other_end_tag(std::string_view name);
    std::optional<Tok> in_table(Tok&& token);
    std::optional<Tok> in_template(Tok&& token);
    void clear_stack_to_table_context();
    void clear_stack_to_table_body_context();
    void clear_stack_to_table_row_context();
    void close_cell();
    bool has_template_on_stack() const;
    bool parsing_template_contents() const;
    std::optional<Tok> foreign(Tok&& token);

private:
    void make_room();
    // Whitespace inserted, a comment inserted, a DOCTYPE ignored: the rows several modes
    // share. True when the token was one of them.
    bool insert_space_or_comment(Tok& token);
    bool insert_text_whole(std::string_view text);
    bool is_html_element(NodeId node) const;
    // An element outside the HTML namespace.
    bool is_foreign_element(NodeId node) const;
    bool is_mathml(NodeId node, std::string_view name) const;
    void doctype_steps(const tokenizer::Doctype& doctype);
    // Adds the attributes of a repeated html or body start tag that the element lacks.
    void add_missing_attrs(NodeId element, const std::vector<dom::Attribute>& attrs);
    std::optional<Tok> table_modes(InsertionMode mode, Tok&& token);
    void flush_table_text();
    std::optional<std::size_t> afe_index_of(NodeId node) const;
    // Every change of `active_formatting` goes through these, which keep the digest
    // buckets in step.
    void afe_erase(std::size_t index);
    void afe_insert(std::size_t index, Afe entry);
    void afe_set_node(std::size_t index, NodeId node);
    void afe_count(NodeId node, int delta);
    void remove_open_at(std::size_t index);
    void insert_open_at(std::size_t index, NodeId node);
    void truncate_open(std::size_t size);
    void replace_open_at(std::size_t index, NodeId node);
    void count_open(NodeId node, std::uint32_t info, int delta);
    static bool boundary_info(ScopeKind kind, std::uint32_t info);
    std::string_view html_name(NodeId node) const;

    std::uint32_t node_info(NodeId node) const;
    bool in_scope_of(ScopeKind kind, std::string_view name) const;
    bool in_scope_of_id(ScopeKind kind, std::uint32_t id) const;

    // How many times each node is on the stack of open elements, by NodeId.
    std::vector<std::uint16_t> m_open_count;
    // What the tree builder tests of each node (tag id and categories), by NodeId,
    // filled when first asked; 0 is not known yet.
    mutable std::vector<std::uint32_t> m_info;
    // HTML integration points by NodeId: the round shifted left by 2, then 2 for yes or
    // 1 for no; entries of other rounds are not known. A round is one call of parse_step.
    mutable std::vector<std::uint32_t> m_integration;
    std::uint32_t m_round = 1;
    // The known tags (by id) that the last test given to has_in_scope_by passes.
    mutable bool (*m_passes_test)(std::string_view) = nullptr;
    mutable std::array<bool, 256> m_passes {};
    mutable std::vector<std::uint32_t> m_passing_ids;
    // Open HTML elements of tags without an id.
    std::size_t m_open_unknown = 0;
    // Changes with every change of the stack; with the name below, remembers the last
    // end tag the any-other-end-tag rule ignored.
    std::uint64_t m_stack_version = 0;
    std::uint64_t m_ignored_version = ~std::uint64_t(0);
    std::string m_ignored_name;
    // The last answer of in_scope_of_id, for the stack version it was given on.
    struct ScopeAnswer {
        std::uint64_t version = ~std::uint64_t(0);
        ScopeKind kind = ScopeKind::Default;
        std::uint32_t id = 0;
        bool answer = false;
    };
    mutable ScopeAnswer m_scope_cache;
    bool html_integration_point_of(NodeId node) const;
    // The information of each entry of `open_elements`, and open elements by tag id.
    std::vector<std::uint32_t> m_open_info;
    std::array<std::uint32_t, 256> m_open_tag_count {};
    // Open HTML elements of tags without an id, by the hash bits of their tag.
    std::array<std::uint32_t, 1024> m_open_bucket_count {};
    // Open foreign elements by the hash bits of their lower-cased tag.
    std::array<std::uint32_t, 1024> m_open_foreign_bucket_count {};
    // Element entries of the formatting list by digest bucket: an empty bucket means
    // no entry equals a new one.
    std::array<std::uint16_t, 4096> m_afe_buckets {};
    // How many element entries of the formatting list refer to each node, by NodeId.
    std::vector<std::uint16_t> m_afe_count;
};

} // namespace hv::web::html::tree_builder
