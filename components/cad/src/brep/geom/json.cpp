// The JSON forms of curves, surfaces and traced curves: tagged unions ("type" for
// curves and surfaces, "trace" for trace kinds) whose B-spline and traced records
// stand inline after the tag. Null reads as NaN in every number, so whatever is
// written reads back. Records whose lists do not fit together (which evaluation
// would otherwise have to guard at every step) are refused on reading with an
// "invalid value" message naming the record.
#include "hv/cad/brep/geom/traced.hpp"

#include <cstddef>
#include <string>
#include <vector>

#include "../../json_style.hpp"
#include "hv/json/record.hpp"

namespace hv::cad::brep::geom {

// The variants are private to the union classes; their JSON form reaches them here.
struct CurveJson {
    // Names a private member, which compiles because Curve grants this struct access; the unions
    // below then need no access of their own.
    static constexpr auto shape = &Curve::m_shape;
};
struct SurfaceJson {
    static constexpr auto kind = &Surface::m_kind;
};

namespace {

// Picks the singular for exactly one, so zero reads as "0 poles".
std::string count(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The first way the B-spline curve's lists fail to fit together, or nothing.
std::string misfit(const BSplineCurve& c)
{
    const std::string record = "expected struct BSplineCurve ";
    // Widened before the addition so that the sum is made in size_t. The checks run from degree to
    // poles to knots to weights, and each message relies on the earlier ones having passed: degree
    // 3 with 5 poles needs 5 + 4 = 9 knots.
    std::size_t order = std::size_t(c.degree) + 1;
    if (c.degree > max_degree)
        return "invalid value: degree " + std::to_string(c.degree) + ", " + record + "of degree at most " + std::to_string(max_degree);
    if (c.poles.size() < order)
        return "invalid value: " + count(c.poles.size(), "pole", "poles") + ", " + record + "with at least degree + 1 = " + std::to_string(order) + " poles";
    if (c.knots.size() != c.poles.size() + order)
        return "invalid value: " + count(c.knots.size(), "knot", "knots") + ", " + record + "with poles + degree + 1 = " + std::to_string(c.poles.size() + order) + " knots";
    if (c.weights && c.weights->size() != c.poles.size())
        return "invalid value: " + count(c.weights->size(), "weight", "weights") + ", " + record + "with one weight per pole (" + std::to_string(c.poles.size()) + ")";
    return {};
}

// The same for a B-spline surface: degrees, the grid's rows, knots and weights.
std::string misfit(const BSplineSurface& s)
{
    const std::string record = "expected struct BSplineSurface ";
    for (auto [degree, name] : {std::pair{s.du, "du"}, std::pair{s.dv, "dv"}}) {
        if (degree > max_degree)
            return "invalid value: " + std::string(name) + " " + std::to_string(degree) + ", " + record + "of degrees at most " + std::to_string(max_degree);
    }
    // At least one row is certain once this check passes, since du + 1 is 1 or more; taking the
    // first row below depends on it.
    std::size_t rows = s.poles.size();
    if (rows < std::size_t(s.du) + 1)
        return "invalid value: " + count(rows, "row", "rows") + " of poles, " + record + "with at least du + 1 = " + std::to_string(std::size_t(s.du) + 1) + " rows";
    // The first row sets the width that the others must match, so the later checks can use one
    // column count for the whole grid.
    std::size_t columns = s.poles.front().size();
    for (const auto& row : s.poles) {
        if (row.size() != columns)
            return "invalid value: rows of " + std::to_string(columns) + " and " + count(row.size(), "pole", "poles") + ", " + record + "with rows of one length";
    }
    if (columns < std::size_t(s.dv) + 1)
        return "invalid value: rows of " + count(columns, "pole", "poles") + ", " + record + "with at least dv + 1 = " + std::to_string(std::size_t(s.dv) + 1) + " poles a row";
    // Rows go with du and ku, columns with dv and kv: 4 rows of 5 poles with du = 3 and dv = 2
    // need 4 + 3 + 1 = 8 knots in ku and 5 + 2 + 1 = 8 in kv.
    if (s.ku.size() != rows + s.du + 1)
        return "invalid value: " + count(s.ku.size(), "knot", "knots") + " in ku, " + record + "with rows + du + 1 = " + std::to_string(rows + s.du + 1) + " knots in ku";
    if (s.kv.size() != columns + s.dv + 1)
        return "invalid value: " + count(s.kv.size(), "knot", "knots") + " in kv, " + record + "with row length + dv + 1 = " + std::to_string(columns + s.dv + 1) + " knots in kv";
    if (s.weights) {
        // The number of rows is compared first and shaped is part of the loop condition, so a
        // weight grid with fewer rows is never indexed past its end.
        bool shaped = s.weights->size() == rows;
        for (std::size_t i = 0; shaped && i < rows; ++i)
            shaped = (*s.weights)[i].size() == columns;
        if (!shaped)
            return "invalid value: weights of another shape than the poles, " + record + "with one weight per pole";
    }
    return {};
}

// Checks the pairing of points and parameters first, so the second test can count points alone. A
// foot trace may have fewer than two points, even none, and code that takes the first or last
// parameter has to allow for that.
std::string misfit(const Traced& t)
{
    if (t.pts.size() != t.ts.size())
        return "invalid value: " + count(t.pts.size(), "point", "points") + " and " + count(t.ts.size(), "parameter", "parameters") + ", expected struct Traced with one parameter per point";
    if (!std::holds_alternative<Foot>(t.kind.shape) && t.pts.size() < 2)
        return "invalid value: " + count(t.pts.size(), "point", "points") + ", expected struct Traced with at least 2 points for an inter or chord trace";
    return {};
}

} // namespace

// A pipe's `toward` surface: the surface's own form.
void json_write(json::Writer& w, const Box<Surface>& box)
{
    // Dereferencing selects the Surface overload, so the box itself does not appear in the JSON.
    json_write(w, *box);
}
void json_read(json::TextReader& r, Box<Surface>& box)
{
    // Reads into the surface the box already holds, so the box must not be empty, for instance
    // after being moved from.
    json_read(r, *box);
}
void json_read_value(json::ValueReader j, Box<Surface>& box)
{
    json_read_value(j, *box);
}
json::Value json_value(const Box<Surface>& box)
{
    return json_value(*box);
}

// The field lists define the stored form of each struct. A member added to a struct must be added
// here too, or it is neither written nor read. Plain numbers are marked null_as_nan one by one,
// while points and frames such as o, d and f rely on their own readers. Absent spline weights are
// left out on writing, so a missing key means a curve or surface without weights.
HV_JSON_VARIANT(Line, "Curve::Line", HV_FIELD(o), HV_FIELD(d))
HV_JSON_VARIANT(Circle, "Curve::Circle", HV_FIELD(f), HV_FIELD(r).null_as_nan())
HV_JSON_VARIANT(Ellipse, "Curve::Ellipse", HV_FIELD(f), HV_FIELD(a).null_as_nan(), HV_FIELD(b).null_as_nan())
HV_JSON_RECORD(BSplineCurve, "BSplineCurve",
    HV_FIELD(degree).number_named("usize"),
    HV_FIELD(knots).null_as_nan(),
    HV_FIELD(poles),
    HV_FIELD(weights).null_as_nan().omit_if_absent())
HV_JSON_RECORD(BSplineSurface, "BSplineSurface",
    HV_FIELD(du).number_named("usize"),
    HV_FIELD(dv).number_named("usize"),
    HV_FIELD(ku).null_as_nan(),
    HV_FIELD(kv).null_as_nan(),
    HV_FIELD(poles),
    HV_FIELD(weights).null_as_nan().omit_if_absent())

HV_JSON_VARIANT(Plane, "Surface::Plane", HV_FIELD(f))
HV_JSON_VARIANT(Cylinder, "Surface::Cylinder", HV_FIELD(f), HV_FIELD(r).null_as_nan())
HV_JSON_VARIANT(Cone, "Surface::Cone", HV_FIELD(f), HV_FIELD(r).null_as_nan(), HV_FIELD(a).null_as_nan())
HV_JSON_VARIANT(Sphere, "Surface::Sphere", HV_FIELD(f), HV_FIELD(r).null_as_nan())
HV_JSON_VARIANT(Torus, "Surface::Torus", HV_FIELD(f), HV_FIELD(major).null_as_nan(), HV_FIELD(minor).null_as_nan())
HV_JSON_VARIANT(Revolution, "Surface::Revolution", HV_FIELD(f), HV_FIELD(curve), HV_FIELD(t0).null_as_nan(), HV_FIELD(t1).null_as_nan())
HV_JSON_VARIANT(Extrusion, "Surface::Extrusion", HV_FIELD(curve), HV_FIELD(dir), HV_FIELD(t0).null_as_nan(), HV_FIELD(t1).null_as_nan())
HV_JSON_VARIANT(Pipe, "Surface::Pipe", HV_FIELD(spine), HV_FIELD(r).null_as_nan(), HV_FIELD(toward), HV_FIELD(t0).null_as_nan(), HV_FIELD(t1).null_as_nan())
HV_JSON_VARIANT(Ruled, "Surface::Ruled", HV_FIELD(a), HV_FIELD(b), HV_FIELD(t0).null_as_nan(), HV_FIELD(t1).null_as_nan())

HV_JSON_VARIANT(Inter, "TraceKind::Inter", HV_FIELD(a), HV_FIELD(oa).null_as_nan(), HV_FIELD(b), HV_FIELD(ob).null_as_nan())
HV_JSON_VARIANT(Foot, "TraceKind::Foot", HV_FIELD(spine), HV_FIELD(s))
HV_JSON_VARIANT(Chord, "TraceKind::Chord", HV_FIELD(base), HV_FIELD(s), HV_FIELD(d).null_as_nan())
HV_JSON_TAGGED_UNION(TraceKind, tagged_union("TraceKind").tags_by_index(), "trace", &TraceKind::shape,
    alternative<Inter>("inter"),
    alternative<Foot>("foot"),
    alternative<Chord>("chord"))
HV_JSON_RECORD(Traced, "Traced", HV_FIELD(kind), HV_FIELD(pts), HV_FIELD(ts).null_as_nan(), HV_FIELD(closed))

// A boxed record as a union's alternative: its fields stand after the union's tag,
// and a read record is checked before it is taken.
template <typename R>
void json_write_content(json::Writer& w, const Box<R>& box)
{
    // Writes the fields without an object of their own; the enclosing union has already opened one
    // for its tag.
    json::write_fields(w, *box, hv_json_record_of(box.get()));
}

// Collects the same fields as json_write_content, as a member list instead of text. Both use the
// one record of R, so the two forms cannot drift apart.
template <typename R>
void json_content_members(const Box<R>& box, std::vector<json::Member>& members)
{
    json::add_field_members(members, *box, hv_json_record_of(box.get()));
}

// The argument type picks the misfit overload for a spline curve, a spline surface or a trace.
// Curves built in code do not pass through here, which is why Curve::project still asks a spline
// whether it is well formed.
template <typename R>
void json_read_content(json::ValueReader content, Box<R>& box)
{
    // The fields go straight into the box and are checked afterwards, so after a failure it holds
    // the refused record and must be discarded.
    json::read_record(content, *box, hv_json_record_of(box.get()));
    if (auto message = misfit(*box); !message.empty())
        json::fail(std::move(message));
}

// These strings are part of the stored format, and changing one makes data written earlier
// unreadable. The boxed kinds use the content templates above and so are checked on reading; the
// plain ones have no lists to check. Both unions use the tag "b_spline", so the field being read
// decides between a curve and a surface.
HV_JSON_TAGGED_UNION(Curve, tagged_union("Curve").tags_by_index(), "type", CurveJson::shape,
    alternative<Line>("line"),
    alternative<Circle>("circle"),
    alternative<Ellipse>("ellipse"),
    alternative<Box<BSplineCurve>>("b_spline"),
    alternative<Box<Traced>>("traced"))

HV_JSON_TAGGED_UNION(Surface, tagged_union("Surface").tags_by_index(), "type", SurfaceJson::kind,
    alternative<Plane>("plane"),
    alternative<Cylinder>("cylinder"),
    alternative<Cone>("cone"),
    alternative<Sphere>("sphere"),
    alternative<Torus>("torus"),
    alternative<Revolution>("revolution"),
    alternative<Extrusion>("extrusion"),
    alternative<Pipe>("pipe"),
    alternative<Ruled>("ruled"),
    alternative<Box<BSplineSurface>>("b_spline"))

void Curve::serialize(json::Writer& w) const
{
    write_cad(w, *this);
}

// Gives either a curve or an error text, such as the message from misfit, so the caller must test
// the result before using the curve.
std::expected<Curve, std::string> Curve::deserialize(const json::Value& value)
{
    return read_cad<Curve>(value);
}

void Surface::serialize(json::Writer& w) const
{
    write_cad(w, *this);
}

// The same contract as for curves. Curves nested in a surface, such as a pipe's spine, are read by
// the Curve union and pass its checks too.
std::expected<Surface, std::string> Surface::deserialize(const json::Value& value)
{
    return read_cad<Surface>(value);
}

} // namespace hv::cad::brep::geom
