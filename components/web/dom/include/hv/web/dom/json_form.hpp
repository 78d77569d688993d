// The JSON form of a Document: the one text in which documents enter snapshots, state
// hashes and digests. Every member is always written, in a fixed order, in compact text
// (json::Codec<Document> writes it; a json::Writer over protocol::DigestSink feeds the
// very same bytes into a Digest without building the text).
//
// Reading is tolerant in form (members in any order, unknown ones skipped, records also
// as arrays of their members, variants without data also as {"Name": null} or
// {"Name": {}}) and strict in content: a document whose arena is broken (a link, log
// entry or index entry naming no node, child chains that disagree with their links, a
// node that is its own ancestor, node 0 not the Document node) is refused with
// "broken document: node N: ...", so no later operation can meet it.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "hv/base/digest.hpp"
#include "hv/json/forward.hpp"
#include "hv/web/dom/document.hpp"

namespace hv::web::dom {

// The compact JSON text of the document.
std::string to_json(const Document& document);

// Feeds the document's JSON text into the digest, token by token. Cannot fail.
void write_digest(Digest& digest, const Document& document);

// Reads a document from a parsed JSON value, or gives the reader's message. Nothing
// partial is returned.
std::expected<Document, std::string> read_document(const json::Value& value);

// Reads a document from JSON text: the text is parsed as it stands (repeated members
// kept, so they are refused) and then read as a value.
std::expected<Document, std::string> parse_document(std::string_view text);

// The first fault of the arena that the operations rely on, as the reader reports it;
// nothing for a sound arena. Linear in the size of the document.
std::optional<std::string> arena_fault(const Document& document);

} // namespace hv::web::dom
