// Names of the JSON component, and the one-line declarations that give a record,
// enumeration or tagged union its JSON form. Light enough for any header.
//
// Declaring a record takes two lines in two places:
//
//   // thing.hpp
//   struct Thing {
//       std::string id;
//       std::optional<std::string> note;
//       std::uint16_t port = 80;
//   };
//   HV_JSON_DECLARE(Thing);
//
//   // thing.cpp
//   #include "hv/json/record.hpp"
//   HV_JSON_RECORD(Thing, "Thing",
//       HV_FIELD(id),                       // required; the key is the member's name
//       HV_FIELD(note).omit_if_absent(),    // optional: absent reads as nullopt
//       field("p", &Thing::port).or_default()) // a key of its own; missing reads as Thing{}.port
//
// From that one field list come text reading (object or array form, every message
// with its position), reading from a json::Value, compact writing in declaration
// order, the sorted json::Value form and operator==. Enumerations use
// HV_JSON_DECLARE_ENUM / HV_JSON_ENUM; unions tagged by a key HV_JSON_DECLARE /
// HV_JSON_TAGGED_UNION over HV_JSON_VARIANT alternatives, one-key unions
// HV_JSON_EXTERNAL_UNION, one-field wrappers HV_JSON_NEWTYPE and keyed containers
// HV_JSON_MAP (see record.hpp for these and the options).
#pragma once

namespace hv::json {

class Value;
class Object;
class Writer;
class TextReader;
class ValueReader;
struct Error;

template <typename T, typename Enable = void>
struct Codec;

} // namespace hv::json

// Codec hooks of a record or tagged union, found by argument-dependent lookup, and its
// equality. Use in the namespace of the type, after its definition.
#define HV_JSON_DECLARE(Type)                                        \
    void json_write(::hv::json::Writer&, const Type&);               \
    void json_read(::hv::json::TextReader&, Type&);                  \
    void json_read_value(::hv::json::ValueReader, Type&);            \
    ::hv::json::Value json_value(const Type&);                       \
    bool operator==(const Type&, const Type&)

// Equality of an alternative of a tagged union (its JSON form belongs to the union).
#define HV_JSON_DECLARE_VARIANT(Type) bool operator==(const Type&, const Type&)

// Codec hooks of an enumeration written as its tag text.
#define HV_JSON_DECLARE_ENUM(Type)                                   \
    void json_write(::hv::json::Writer&, const Type&);               \
    void json_read(::hv::json::TextReader&, Type&);                  \
    void json_read_value(::hv::json::ValueReader, Type&);            \
    ::hv::json::Value json_value(const Type&)
