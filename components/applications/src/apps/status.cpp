#include "hv/applications/status.hpp"

#include <optional>

#include "hv/json/record.hpp"

namespace hv::applications {

namespace {

const auto& status_union()
{
    using namespace json::declare;
    static const auto d = json::make_external_union(&Status::value, unit_variant<Status::Idle>("idle"),
        unit_variant<Status::Loading>("loading"), newtype_variant<Status::Offline>("offline"),
        newtype_variant<Status::Denied>("denied"));
    return d;
}

} // namespace

Status Status::from_status(std::uint16_t status, std::string_view body)
{
    if (status >= 200 && status <= 299)
        return idle();
    std::optional<std::string> error;
    if (auto answer = json::parse(body); answer && answer->is_object()) {
        if (auto* text = answer->find("error"); text && text->is_string())
            error = text->as_string();
    }
    auto message = error ? std::move(*error) : "service returned " + std::to_string(status);
    if (status == 401 || status == 403)
        return denied(std::move(message));
    return offline(std::move(message));
}

void json_write(json::Writer& w, const Status& v) { json::write_external_union(w, v, status_union()); }

void json_read_value(json::ValueReader j, Status& v)
{
    // An alternative without data, named by a bare string or by a one-key object whose
    // value is null or an empty object, is read in its one-key form with null.
    const auto& d = status_union();
    auto without_data = [&](const std::string& key) {
        int index = d.find(key);
        return index >= 0 && d.carries[index] == json::Carries::Nothing;
    };
    const std::string* unit = nullptr;
    if (auto* name = j->if_string(); name && without_data(*name)) {
        unit = name;
    } else if (auto* object = j->if_object(); object && object->size() == 1) {
        auto& [key, payload] = *object->begin();
        if (without_data(key) && payload.is_object() && payload.as_object().empty())
            unit = &key;
    }
    if (unit) {
        json::Value with_null(json::Object { json::Member { *unit, json::Value() } });
        return json::read_external_union(j.at(with_null), v, d);
    }
    json::read_external_union(j, v, d);
}

// A status is always read from buffered content; text is buffered first.
void json_read(json::TextReader& r, Status& v)
{
    auto content = r.parse_content();
    try {
        json_read_value(json::ValueReader(content), v);
    } catch (json::Error& error) {
        throw r.positioned(std::move(error.message));
    }
}

json::Value json_value(const Status& v) { return json::external_union_value(v, status_union()); }

bool operator==(const Status& a, const Status& b) { return a.value == b.value; }

// The message of offline and denied is written and read as a bare string.
HV_JSON_NEWTYPE(Status::Offline, HV_FIELD(message))
HV_JSON_NEWTYPE(Status::Denied, HV_FIELD(message))

} // namespace hv::applications
