// The JSON forms of vectors and frames. Null stands for NaN in every component, so
// a vector holding one (written as null) reads back.
#include "hv/cad/math/vec.hpp"

#include "../json_style.hpp"
#include "hv/json/record.hpp"

namespace hv::cad::math {

HV_JSON_RECORD(V2, "V2", HV_FIELD(x).null_as_nan(), HV_FIELD(y).null_as_nan())
HV_JSON_RECORD(V3, "V3", HV_FIELD(x).null_as_nan(), HV_FIELD(y).null_as_nan(), HV_FIELD(z).null_as_nan())
HV_JSON_RECORD(Frame, "Frame", HV_FIELD(origin), HV_FIELD(x), HV_FIELD(y), HV_FIELD(z))

void V2::serialize(json::Writer& w) const
{
    write_cad(w, *this);
}

void V3::serialize(json::Writer& w) const
{
    write_cad(w, *this);
}

std::expected<V3, std::string> V3::deserialize(const json::Value& value)
{
    return read_cad<V3>(value);
}

} // namespace hv::cad::math
