// The JSON form of SQL values, as rows and index keys travel in snapshots and as the
// database client saves query results: null, integers and strings as themselves, reals
// always with a point or an exponent ("3.0", "1e+16"), blobs as {"blob":"00FF"} and
// the infinities as {"real":"inf"} and {"real":"-inf"}. A list of values is an array;
// a list of rows an array of arrays. Every value written reads back as the same kind
// with the same content. A NaN (which arithmetic never stores) is written as null.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "hv/base/digest.hpp"
#include "hv/json/forward.hpp"
#include "hv/sql/ordering.hpp"
#include "hv/sql/value.hpp"

namespace hv::sql {

// Codec hooks: a Value is one JSON value, a Key the array of its values.
void json_write(json::Writer& w, const Value& v);
void json_read(json::TextReader& r, Value& v);
void json_read_value(json::ValueReader j, Value& v);
json::Value json_value(const Value& v);
void json_write(json::Writer& w, const Key& v);
void json_read(json::TextReader& r, Key& v);
void json_read_value(json::ValueReader j, Key& v);
json::Value json_value(const Key& v);

// The compact text of a list of values, and the same bytes fed to a digest.
std::string values_to_json(const std::vector<Value>& values);
void write_fingerprint(Digest& digest, const std::vector<Value>& values);
std::string rows_to_json(const std::vector<std::vector<Value>>& rows);

// A list of values, or of rows, from a parsed JSON value; the reader's message on
// failure ("integer out of range", "invalid blob", ...).
std::expected<std::vector<Value>, std::string> values_from_json(const json::Value& j);
std::expected<std::vector<std::vector<Value>>, std::string> rows_from_json(const json::Value& j);

} // namespace hv::sql
