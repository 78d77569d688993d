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
//       field("id", &Thing::id),                       // required
//       field("note", &Thing::note).omit_if_absent(),  // optional: absent reads as nullopt
//       field("port", &Thing::port).or_default())      // missing reads as Thing{}.port
//
// From that one field list come text reading (object or array form, every message
// with its position), reading from a json::Value, compact writing in declaration
// order, the sorted json::Value form and operator==. Enumerations use
// HV_JSON_DECLARE_ENUM / HV_JSON_ENUM, unions tagged by a key HV_JSON_DECLARE /
// HV_JSON_TAGGED_UNION over HV_JSON_VARIANT alternatives (see record.hpp).
#pragma once

namespace hv::json {

class Value;
class Object;
class Writer;
class TextReader;
struct Error;

template <typename T, typename Enable = void>
struct Codec;

} // namespace hv::json

// Codec hooks of a record or tagged union, found by argument-dependent lookup, and its
// equality. Use in the namespace of the type, after its definition.
#define HV_JSON_DECLARE(Type)                                        \
    void json_write(::hv::json::Writer&, const Type&);               \
    void json_read(::hv::json::TextReader&, Type&);                  \
    void json_read_value(const ::hv::json::Value&, Type&);           \
    ::hv::json::Value json_value(const Type&);                       \
    bool operator==(const Type&, const Type&)

// Equality of an alternative of a tagged union (its JSON form belongs to the union).
#define HV_JSON_DECLARE_VARIANT(Type) bool operator==(const Type&, const Type&)

// Codec hooks of an enumeration written as its tag text.
#define HV_JSON_DECLARE_ENUM(Type)                                   \
    void json_write(::hv::json::Writer&, const Type&);               \
    void json_read(::hv::json::TextReader&, Type&);                  \
    void json_read_value(const ::hv::json::Value&, Type&);           \
    ::hv::json::Value json_value(const Type&)
