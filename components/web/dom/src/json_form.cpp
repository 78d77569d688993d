/*
 * Turns a DOM document into JSON and back, for text, for parsed values and for digests. Writing
 * goes straight from the field and variant tables declared here to a writer, while reading from
 * text first parses a whole value and then runs the reader for values. Reading a Document reaches
 * its nodes, and through them the node kinds and namespaces, by way of the overloads for each
 * type. Once the members of a Document are in, arena_fault looks at them together, and a document
 * that it faults is refused.
 */
#include "hv/web/dom/json_form.hpp"

#include "hv/json/record.hpp"
#include "hv/protocol/json_digest.hpp"

// Node kinds and log entries that carry a single value are written as that value.
namespace hv::json {

// Hands each operation to the codec of the one member, so the struct leaves no trace in the JSON:
// a text node's payload is the bare string, as in {"Text":"a"}, and an insertion's is the bare id,
// as in {"Inserted":1}. The outer key comes from the union tables further down.
template <typename T, typename M, M T::*member>
struct NewtypeCodec {
    static void write(Writer& w, const T& v) { Codec<M>::write(w, v.*member); }
    static void read(TextReader& r, T& v) { Codec<M>::read(r, v.*member); }
    static void read(ValueReader j, T& v) { Codec<M>::read(j, v.*member); }
    static Value to_value(const T& v) { return Codec<M>::to_value(v.*member); }
};

namespace dom_ = ::hv::web::dom;

// This specialization and the three after it must come before the union tables that use these
// types, because a template has to be specialized before its first use would instantiate it.
template <>
struct Codec<dom_::NodeKind::Text> : NewtypeCodec<dom_::NodeKind::Text, std::string, &dom_::NodeKind::Text::data> { };
template <>
struct Codec<dom_::NodeKind::Comment>
    : NewtypeCodec<dom_::NodeKind::Comment, std::string, &dom_::NodeKind::Comment::data> { };
template <>
struct Codec<dom_::Mutation::Inserted>
    : NewtypeCodec<dom_::Mutation::Inserted, dom_::NodeId, &dom_::Mutation::Inserted::node> { };
template <>
struct Codec<dom_::Mutation::TextChanged>
    : NewtypeCodec<dom_::Mutation::TextChanged, dom_::NodeId, &dom_::Mutation::TextChanged::node> { };

} // namespace hv::json

namespace hv::web::dom {

namespace {

// Reads from text by parsing the value as it stands (members in order, repeats kept)
// and reading that, so text and value follow one set of rules; a failure is placed at
// the end of the value.
template <typename T>
void read_through_value(json::TextReader& r, T& out)
{
    // Parsing stays outside the try block, so a syntax error goes out with whatever position the
    // parser gave it. The local value also has to live until the read below is done.
    json::Value content = r.parse_content();
    try {
        json_read_value(json::ValueReader(content), out);
    } catch (json::Error& error) {
        if (error.line == 0)
            throw r.positioned(std::move(error.message));
        throw;
    }
}

// A variant without data, named by a bare string or by a one-key object whose value
// is null or an empty object, is read in its one-key form with null. `is_unit` tells
// which names have no data; any other value is returned as it is.
template <typename IsUnit>
json::ValueReader unit_form(json::ValueReader j, json::Value& scratch, IsUnit is_unit)
{
    const std::string* name = j->if_string();
    if (const auto* object = j->if_object(); object && object->size() == 1) {
        const auto& [key, payload] = *object->begin();
        const auto* inner = payload.if_object();
        // Only the empty object needs rewriting. {"Document":null} is already in the wanted form,
        // so name stays null and the value is returned as given.
        if (inner && inner->empty())
            name = &key;
    }
    // A name that does carry data, such as a bare "Text", also goes through untouched, which
    // leaves it to the union reader to report the missing payload.
    if (!name || !is_unit(*name))
        return j;
    // Both "Document" and {"Document":{}} become {"Document":null} here. The new value is stored
    // with the caller because it must outlive this call for as long as the returned reader is
    // used.
    scratch = json::Value(json::Object { json::Member { *name, json::Value() } });
    return j.at(scratch);
}

const json::EnumTable<Namespace>& namespaces()
{
    // Built on the first call and shared afterwards. The text in a row is both what is written and
    // what is accepted, so changing it changes the JSON format in both directions.
    static const json::EnumTable<Namespace> table {
        { Namespace::Html, "Html" },
        { Namespace::Svg, "Svg" },
        { Namespace::MathMl, "MathMl" },
    };
    return table;
}

const json::EnumTable<QuirksMode>& quirks_modes()
{
    static const json::EnumTable<QuirksMode> table {
        { QuirksMode::NoQuirks, "NoQuirks" },
        { QuirksMode::LimitedQuirks, "LimitedQuirks" },
        { QuirksMode::Quirks, "Quirks" },
    };
    return table;
}

template <typename E>
void read_enum_value(json::ValueReader j, E& out, const json::EnumTable<E>& table)
{
    json::Value scratch;
    // No enumerator has data, so every name counts as a unit. An unknown one such as "Xml" is
    // rewritten too, and read_enum then refuses it with the list of known names.
    json::read_enum(unit_form(j, scratch, [](std::string_view) { return true; }), out, table);
}

} // namespace

// ---- enumerations ----------------------------------------------------------------

void json_write(json::Writer& w, const Namespace& v) { w.string(namespaces().tag(v)); }
void json_read(json::TextReader& r, Namespace& v) { read_through_value(r, v); }
void json_read_value(json::ValueReader j, Namespace& v) { read_enum_value(j, v, namespaces()); }
json::Value json_value(const Namespace& v) { return json::Value(namespaces().tag(v)); }

void json_write(json::Writer& w, const QuirksMode& v) { w.string(quirks_modes().tag(v)); }
void json_read(json::TextReader& r, QuirksMode& v) { read_through_value(r, v); }
void json_read_value(json::ValueReader j, QuirksMode& v) { read_enum_value(j, v, quirks_modes()); }
json::Value json_value(const QuirksMode& v) { return json::Value(quirks_modes().tag(v)); }

// ---- records ---------------------------------------------------------------------

HV_JSON_RECORD(Attribute, "Attribute",
    field("name", &Attribute::name),
    field("value", &Attribute::value))

HV_JSON_VARIANT(NodeKind::DocType, "NodeKind::DocType",
    field("name", &NodeKind::DocType::name),
    field("public_id", &NodeKind::DocType::public_id),
    field("system_id", &NodeKind::DocType::system_id))

HV_JSON_VARIANT(NodeKind::Element, "NodeKind::Element",
    field("ns", &NodeKind::Element::ns),
    field("tag", &NodeKind::Element::tag),
    field("attrs", &NodeKind::Element::attrs))

HV_JSON_RECORD(Node, "Node",
    field("kind", &Node::kind),
    field("parent", &Node::parent).required_in_array(),
    field("first_child", &Node::first_child).required_in_array(),
    field("last_child", &Node::last_child).required_in_array(),
    field("prev_sibling", &Node::prev_sibling).required_in_array(),
    field("next_sibling", &Node::next_sibling).required_in_array(),
    field("detached", &Node::detached))

HV_JSON_VARIANT(Mutation::Removed, "Mutation::Removed",
    field("node", &Mutation::Removed::node),
    field("old_parent", &Mutation::Removed::old_parent))

HV_JSON_VARIANT(Mutation::AttributeChanged, "Mutation::AttributeChanged",
    field("node", &Mutation::AttributeChanged::node),
    field("name", &Mutation::AttributeChanged::name),
    field("old", &Mutation::AttributeChanged::old).required_in_array())

// ---- node kinds and log entries --------------------------------------------------

namespace {

const auto& node_kinds()
{
    using namespace json::declare;
    // The kind of declaration fixes the payload: a unit has none, a newtype is written as its bare
    // value, and a struct as its named fields. An unknown name is reported with the names in this
    // order.
    static const auto d = json::make_external_union(&NodeKind::value,
        unit_variant<NodeKind::Document>("Document"),
        unit_variant<NodeKind::DocumentFragment>("DocumentFragment"),
        struct_variant<NodeKind::DocType>("DocType"),
        struct_variant<NodeKind::Element>("Element"),
        newtype_variant<NodeKind::Text>("Text"),
        newtype_variant<NodeKind::Comment>("Comment"));
    return d;
}

const auto& mutation_kinds()
{
    using namespace json::declare;
    // Every log entry carries data, so the Mutation reader has no use for unit_form and passes its
    // value on directly.
    static const auto d = json::make_external_union(&Mutation::value,
        newtype_variant<Mutation::Inserted>("Inserted"),
        struct_variant<Mutation::Removed>("Removed"),
        struct_variant<Mutation::AttributeChanged>("AttributeChanged"),
        newtype_variant<Mutation::TextChanged>("TextChanged"));
    return d;
}

} // namespace

void json_write(json::Writer& w, const NodeKind& v) { json::write_external_union(w, v, node_kinds()); }
void json_read(json::TextReader& r, NodeKind& v) { read_through_value(r, v); }
void json_read_value(json::ValueReader j, NodeKind& v)
{
    const auto& d = node_kinds();
    json::Value scratch;
    auto is_unit = [&](std::string_view name) {
        int index = d.find(name);
        // The index is negative for an unknown name, so it must be tested before it is used on
        // carries. Only Document and DocumentFragment pass; an unknown name is left for the union
        // reader to report.
        return index >= 0 && d.carries[index] == json::Carries::Nothing;
    };
    json::read_external_union(unit_form(j, scratch, is_unit), v, d);
}
json::Value json_value(const NodeKind& v) { return json::external_union_value(v, node_kinds()); }
bool operator==(const NodeKind& a, const NodeKind& b) { return a.value == b.value; }

void json_write(json::Writer& w, const Mutation& v) { json::write_external_union(w, v, mutation_kinds()); }
void json_read(json::TextReader& r, Mutation& v) { read_through_value(r, v); }
void json_read_value(json::ValueReader j, Mutation& v) { json::read_external_union(j, v, mutation_kinds()); }
json::Value json_value(const Mutation& v) { return json::external_union_value(v, mutation_kinds()); }
bool operator==(const Mutation& a, const Mutation& b) { return a.value == b.value; }

// ---- the document ----------------------------------------------------------------

HV_JSON_FIELDS_(Document, "Document", "struct",
    field("nodes", &Document::nodes),
    field("quirks", &Document::quirks),
    field("url", &Document::url),
    field("mutations", &Document::mutations),
    field("ids", &Document::ids))

void json_write(json::Writer& w, const Document& v) { json::write_record(w, v, hv_json_record_of(&v)); }
void json_read(json::TextReader& r, Document& v) { read_through_value(r, v); }
void json_read_value(json::ValueReader j, Document& v)
{
    json::read_record(j, v, hv_json_record_of(&v));
    // The links, the log and the id index refer to nodes by number, so they can be checked only
    // after the whole record is read. By then v is already filled, and a caller must drop it when
    // this fails. Text input gets the same check, since it is read through this overload.
    if (auto fault = arena_fault(v))
        json::fail(std::move(*fault));
}
json::Value json_value(const Document& v) { return json::record_value(v, hv_json_record_of(&v)); }

std::string to_json(const Document& document) { return json::to_text(document); }

void write_digest(Digest& digest, const Document& document)
{
    // The digest is taken over the JSON form, so a change to field order, names or escapes changes
    // digests as well as text.
    protocol::write_json_digest(digest, document);
}

std::expected<Document, std::string> read_document(const json::Value& value)
{
    // Errors come back as text without a line or column, because a parsed value has no place in a
    // text.
    auto document = json::from_value<Document>(value);
    if (!document)
        return std::unexpected(document.error().display());
    return std::move(*document);
}

std::expected<Document, std::string> parse_document(std::string_view text)
{
    auto document = json::from_text<Document>(text);
    if (!document)
        return std::unexpected(document.error().display());
    return std::move(*document);
}

} // namespace hv::web::dom
