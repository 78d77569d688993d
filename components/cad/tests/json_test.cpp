// JSON and digest forms of vectors, frames, curves, surfaces and traced curves.
#include "hv/cad/brep/geom/traced.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "geom_testing.hpp"
#include "hv/base/digest.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/testing.hpp"
#include "hv/protocol/fingerprint.hpp"

namespace hv::cad::brep::geom {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
using math::V2;
const Frame world{};

template <typename T>
std::string compact(const T& value)
{
    json::Writer w;
    value.serialize(w);
    return w.take();
}

// The depth is the level the value itself sits at. Its members are indented one level further and
// its closing brace returns to that level; the opening brace gets no indent.
template <typename T>
std::string pretty(const T& value, int depth = 0)
{
    json::Writer w;
    w.set_pretty("  ", depth);
    value.serialize(w);
    return w.take();
}

// Hashes the compact text as the writer emits it, without building a string. The flush has to come
// before finish, so that text still held by the writer enters the digest.
template <typename T>
std::uint64_t digest(const T& value)
{
    Digest d;
    protocol::DigestSink sink(d);
    json::Writer w(sink);
    value.serialize(w);
    w.flush();
    return d.finish();
}

// The text read as buffered content, then as T: written back compact, or the error.
template <typename T>
std::string read_back(const std::string& text)
{
    // Both failures come back as plain text, the parser's through display() and the reader's as it
    // stands. One table can then hold accepted and refused inputs side by side.
    auto value = json::parse_content(text);
    if (!value)
        return value.error().display();
    auto read = T::deserialize(*value);
    return read ? compact(*read) : read.error();
}

// The compact text of the default frame, which the tests splice into longer texts. O and X below
// are its origin and its x axis, and serve as points and directions as well.
const std::string F = R"({"origin":{"x":0.0,"y":0.0,"z":0.0},"x":{"x":1.0,"y":0.0,"z":0.0},"y":{"x":0.0,"y":1.0,"z":0.0},"z":{"x":0.0,"y":0.0,"z":1.0}})";
const std::string O = R"({"x":0.0,"y":0.0,"z":0.0})";
const std::string X = R"({"x":1.0,"y":0.0,"z":0.0})";

TEST(CadJson, CompactExamples)
{
    EXPECT_EQ(compact(Curve(Line{{0, 0, 0}, {1, 0, 0}})), R"({"type":"line","o":)" + O + R"(,"d":)" + X + "}");
    // Absent weights leave no key behind. An empty weight list is a different value and is written
    // as an empty array.
    EXPECT_EQ(compact(Curve(BSplineCurve{1, {0, 0, 1, 1}, {{0, 0, 0}, {1, 0, 0}}, std::nullopt})),
              R"({"type":"b_spline","degree":1,"knots":[0.0,0.0,1.0,1.0],"poles":[)" + O + "," + X + "]}");
    EXPECT_EQ(compact(Surface(Cylinder{world, 5})), R"({"type":"cylinder","f":)" + F + R"(,"r":5.0})");
}

TEST(CadJson, NumbersAndVectors)
{
    struct Case {
        V3 v;
        const char* text;
    };
    // The rows sit on both sides of the switches in notation: 1e15 is spelled out and 1e16 takes
    // an exponent with a plus sign, 0.00001 stays decimal and 1e-6 does not. Negative zero keeps
    // its sign. NaN and infinity both become null.
    const Case cases[] = {
        {{0.0, -0.0, 2.5}, R"({"x":0.0,"y":-0.0,"z":2.5})"},
        {{0.00001, 1e15, 1e16}, R"({"x":0.00001,"y":1000000000000000.0,"z":1e+16})"},
        {{1.5e-7, 1e-6, 5e-324}, R"({"x":1.5e-7,"y":1e-6,"z":5e-324})"},
        {{nan, std::numeric_limits<double>::infinity(), -1e300}, R"({"x":null,"y":null,"z":-1e+300})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(compact(c.v), c.text);
        // Only the text has to survive. The infinity in the last row comes back as NaN, and NaN
        // equals nothing, so comparing values would fail where the text agrees.
        EXPECT_EQ(read_back<V3>(c.text), c.text);
    }
    EXPECT_EQ(compact(V2{1, -2}), R"({"x":1.0,"y":-2.0})");
    EXPECT_EQ(read_back<V3>(R"({"x":1,"y":2,"z":3})"), R"({"x":1.0,"y":2.0,"z":3.0})");
    // Keys may come in any order, and an unknown key is skipped with its whole value.
    EXPECT_EQ(read_back<V3>(R"({"z":3,"w":[],"y":2,"x":1})"), R"({"x":1.0,"y":2.0,"z":3.0})");
    // A short array is reported against the record's name, a long one only against the element
    // count.
    EXPECT_EQ(read_back<V3>("[1,2]"), "invalid length 2, expected struct V3 with 3 elements");
    EXPECT_EQ(read_back<V3>("[1,2,3,4]"), "invalid length 4, expected 3 elements in sequence");
    EXPECT_EQ(read_back<V3>(R"({"x":1,"y":"2","z":3})"), R"(invalid type: string "2", expected f64)");
    EXPECT_EQ(read_back<V3>("true"), "invalid type: boolean `true`, expected struct V3");

    // The caller's style outside the CAD value is left as it was.
    json::Writer w;
    // The same number is written twice to show the change of style: 1e+16 inside the vector, 1e16
    // by the caller afterwards. The vector has to restore the writer's settings when it is done.
    w.begin_array();
    V3{1e16, 0, 0}.serialize(w);
    w.number(1e16);
    w.end_array();
    EXPECT_EQ(w.take(), R"([{"x":1e+16,"y":0.0,"z":0.0},1e16])");
}

TEST(CadJson, PrettyLayout)
{
    // The empty weight list is deliberate: it shows that such a list is written out. This record
    // would not read back, because a list that is present must hold one weight per pole.
    EXPECT_EQ(pretty(Curve(BSplineCurve{0, {0, 1}, {{0, 0, 0}}, std::vector<double>{}})),
              "{\n  \"type\": \"b_spline\",\n  \"degree\": 0,\n  \"knots\": [\n    0.0,\n    1.0\n  ],\n"
              "  \"poles\": [\n    {\n      \"x\": 0.0,\n      \"y\": 0.0,\n      \"z\": 0.0\n    }\n  ],\n"
              "  \"weights\": []\n}");
    // At depth 1 the members are indented by four spaces and the closing brace by two.
    EXPECT_EQ(pretty(V2{1, 2}, 1), "{\n    \"x\": 1.0,\n    \"y\": 2.0\n  }");
}

// Rows of the reading rules: what a text reads as, or the message that refuses it.
using ReadCase = json::testing::Case;

TEST(CadJson, SurfaceReadingRules)
{
    // The canonical text of a sphere. Several differently written inputs below must all come back
    // as exactly this.
    const std::string sphere = R"({"type":"sphere","f":)" + F + R"(,"r":2.0})";
    const std::string b_spline = R"({"type":"b_spline","du":0,"dv":0,"ku":[0.0,1.0],"kv":[0.0,1.0],"poles":[[)" + O + "]]}";
    // A tag may be a name or an index into the list of variants, so 3 is the sphere and 9 the
    // b-spline. In the array form the tag comes first and is not counted: eight elements are
    // reported as length 7. Null weights read as absent ones. A repeated key is reported as it is
    // met, before the check for missing fields, which names the first one in field order; that is
    // why a cylinder with two radii and no frame complains about the radius.
    const ReadCase cases[] = {
        {"tag anywhere", R"({"r":2,"type":"sphere","f":)" + F + "}", sphere},
        {"tag by index", R"({"r":2,"type":3,"f":)" + F + "}", sphere},
        {"array form", R"(["sphere",[[0,0,0],[1,0,0],[0,1,0],[0,0,1]],2])", sphere},
        {"b-spline by index", R"({"type":9,"du":0,"dv":0,"ku":[0,1],"kv":[0,1],"poles":[[[0,0,0]]]})", b_spline},
        {"b-spline weights null", R"({"type":9,"du":0,"dv":0,"ku":[0,1],"kv":[0,1],"poles":[[[0,0,0]]],"weights":null})", b_spline},
        {"b-spline array without weights", R"(["b_spline",0,0,[0,1],[0,1],[[[0,0,0]]]])", b_spline},
        {"b-spline array too long", R"(["b_spline",0,0,[0,1],[0,1],[[[0,0,0]]],null,1])", "invalid length 7, expected 6 elements in sequence"},
        {"index past the end", R"({"type":10})", "invalid value: integer `10`, expected variant index 0 <= i < 10"},
        {"tags are case-sensitive", R"({"type":"Sphere"})",
         "unknown variant `Sphere`, expected one of `plane`, `cylinder`, `cone`, `sphere`, `torus`, `revolution`, `extrusion`, `pipe`, `ruled`, `b_spline`"},
        {"other keys in another case", R"({"Type":"sphere","f":)" + F + R"(,"r":2})", "missing field `type`"},
        {"empty array", "[]", "missing field `type`"},
        {"two tags", R"({"type":"plane","type":"plane"})", "duplicate field `type`"},
        {"tag of another kind", R"({"type":true})", "invalid type: boolean `true`, expected variant identifier"},
        {"negative tag", R"({"type":-1})", "invalid type: integer `-1`, expected variant identifier"},
        {"not a union", R"("plane")", R"(invalid type: string "plane", expected internally tagged enum Surface)"},
        {"array body too long", R"(["plane",)" + F + ",1]", "invalid length 2, expected 1 element in sequence"},
        {"array body too short", R"(["cone",)" + F + ",1]", "invalid length 2, expected struct variant Surface::Cone with 3 elements"},
        {"first missing field", R"({"type":"cylinder"})", "missing field `f`"},
        {"repeat before missing", R"({"type":"cylinder","r":1,"r":2})", "duplicate field `r`"},
        {"a frame is a record", R"({"type":"plane","f":5})", "invalid type: integer `5`, expected struct Frame"},
        {"du negative", R"({"type":9,"du":-1,"dv":0,"ku":[],"kv":[],"poles":[]})", "invalid value: integer `-1`, expected usize"},
        {"du with a point", R"({"type":9,"du":2.0,"dv":0,"ku":[],"kv":[],"poles":[]})", "invalid type: floating point `2.0`, expected usize"},
        {"knots are a sequence", R"({"type":9,"du":0,"dv":0,"ku":1,"kv":[],"poles":[]})", "invalid type: integer `1`, expected a sequence"},
        {"a radius of null is NaN", R"({"type":"sphere","f":)" + F + R"(,"r":null})", R"({"type":"sphere","f":)" + F + R"(,"r":null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_back<Surface>(c.text), c.result);
    }
}

TEST(CadJson, CurveReadingRules)
{
    const std::string line = R"({"type":"line","o":)" + O + R"(,"d":)" + X + "}";
    const std::string circle = R"({"type":"circle","f":)" + F + R"(,"r":1.0})";
    // A foot trace of a line on a plane with no points at all, which is allowed for this kind of
    // trace. It serves both as an expected result and as the base curve of a chord trace.
    const std::string chord_base = R"({"type":"traced","kind":{"trace":"foot","spine":)" + line + R"(,"s":{"type":"plane","f":)" + F +
                                   R"(}},"pts":[],"ts":[],"closed":false})";
    // Here the indices run from 0 for the line to 4 for the traced curve. A traced curve nests a
    // second union with its own tag key, trace, numbered 0 to 2, so a type key inside it does not
    // count as the tag. The array form works at every level, including a chord whose base is
    // itself traced. An empty weight list is kept apart from a missing one and then refused, since
    // it has 0 weights for 1 pole.
    const ReadCase cases[] = {
        {"tag last, integers", R"({"d":{"x":1,"y":0,"z":0},"o":{"x":0,"y":0,"z":0},"type":"line"})", line},
        {"array form", R"(["line",{"x":0,"y":0,"z":0},{"x":1,"y":0,"z":0}])", line},
        {"array form too short", R"(["line",{"x":0,"y":0,"z":0}])", "invalid length 1, expected struct variant Curve::Line with 2 elements"},
        {"array form too long", R"(["line",[0,0,0],[1,0,0],[0,0,0]])", "invalid length 3, expected 2 elements in sequence"},
        {"tag by index", R"({"type":1,"r":1,"f":)" + F + "}", circle},
        {"unknown keys skipped", R"({"type":"circle","color":[1,{}],"f":)" + F + R"(,"r":1})", circle},
        {"index past the end", R"({"type":5})", "invalid value: integer `5`, expected variant index 0 <= i < 5"},
        {"case-sensitive tag", R"({"type":"Line"})", "unknown variant `Line`, expected one of `line`, `circle`, `ellipse`, `b_spline`, `traced`"},
        {"fractional tag", R"({"type":1.0})", "invalid type: floating point `1.0`, expected variant identifier"},
        {"repeated field", R"({"type":"circle","f":)" + F + R"(,"r":1,"r":1})", "duplicate field `r`"},
        {"missing radius", R"({"type":"circle","f":)" + F + "}", "missing field `r`"},
        {"first missing in order", R"({"type":"circle"})", "missing field `f`"},
        {"no tag", R"({"o":[0,0,0],"d":[1,0,0]})", "missing field `type`"},
        {"two tags", R"({"type":"line","type":"line"})", "duplicate field `type`"},
        {"not a union", "null", "invalid type: null, expected internally tagged enum Curve"},
        {"b-spline array without weights", R"(["b_spline",1,[0,0,1,1],[[0,0,0],[1,0,0]]])",
         R"({"type":"b_spline","degree":1,"knots":[0.0,0.0,1.0,1.0],"poles":[)" + O + "," + X + "]}"},
        {"b-spline array short", R"(["b_spline",1,[0,0,1,1]])", "invalid length 2, expected struct BSplineCurve with 4 elements"},
        {"empty weights kept", R"({"type":"b_spline","degree":0,"knots":[0,1],"poles":[[0,0,0]],"weights":[]})",
         "invalid value: 0 weights, expected struct BSplineCurve with one weight per pole (1)"},
        {"degree negative", R"({"type":3,"degree":-1,"knots":[],"poles":[]})", "invalid value: integer `-1`, expected usize"},
        {"degree fractional", R"({"type":3,"degree":2.5,"knots":[],"poles":[]})", "invalid type: floating point `2.5`, expected usize"},
        {"trace kind by index", R"({"type":4,"kind":{"trace":1,"spine":)" + line + R"(,"s":{"type":0,"f":)" + F + R"(}},"pts":[],"ts":[],"closed":false})",
         chord_base},
        {"chord on a traced base", R"({"type":4,"kind":["chord",)" + chord_base + R"(,{"type":0,"f":)" + F + R"(},0.5],"pts":[[0,0,0],[1,0,0]],"ts":[0,1],"closed":true})",
         R"({"type":"traced","kind":{"trace":"chord","base":)" + chord_base + R"(,"s":{"type":"plane","f":)" + F +
             R"(},"d":0.5},"pts":[)" + O + "," + X + R"(],"ts":[0.0,1.0],"closed":true})"},
        {"trace index past the end", R"({"type":4,"kind":{"trace":3},"pts":[],"ts":[],"closed":false})", "invalid value: integer `3`, expected variant index 0 <= i < 3"},
        {"unknown trace", R"({"type":4,"kind":{"trace":"Foot"},"pts":[],"ts":[],"closed":false})", "unknown variant `Foot`, expected one of `inter`, `foot`, `chord`"},
        {"two trace tags", R"({"type":4,"kind":{"trace":"foot","trace":1},"pts":[],"ts":[],"closed":false})", "duplicate field `trace`"},
        {"trace kind not a union", R"({"type":4,"kind":5,"pts":[],"ts":[],"closed":false})", "invalid type: integer `5`, expected internally tagged enum TraceKind"},
        {"trace kind without its tag", R"({"type":4,"kind":{"type":"foot"},"pts":[],"ts":[],"closed":false})", "missing field `trace`"},
        {"traced array of four", R"(["traced",["foot",)" + line + R"(,["plane",)" + F + R"(]],[],[]])", "invalid length 3, expected struct Traced with 4 elements"},
        {"closed missing", R"({"type":4,"kind":{"trace":1,"spine":)" + line + R"(,"s":{"type":0,"f":)" + F + R"(}},"pts":[],"ts":[]})", "missing field `closed`"},
        {"closed not a boolean", R"({"type":4,"kind":{"trace":1,"spine":)" + line + R"(,"s":{"type":0,"f":)" + F + R"(}},"pts":[],"ts":[],"closed":0})",
         "invalid type: integer `0`, expected a boolean"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted input is compared in its canonical compact form, so key order, index tags
        // and integers in the input leave no trace in the result.
        EXPECT_EQ(read_back<Curve>(c.text), c.result);
    }
}

// Records whose lists do not fit together are refused, naming the record.
TEST(CadJson, IllFormedRecordsAreRefused)
{
    const std::string plane = R"({"type":"plane","f":)" + F + "}";
    // Most rows break one rule and keep the others. The row with too few poles has 5 knots, which
    // does fit 2 poles of degree 2, so only the pole count can refuse it. The row with the huge
    // degree breaks the knot count as well, and its message shows that the degree is checked
    // first. The foot trace fails on unequal lists, the inter trace on its single point.
    const ReadCase curves[] = {
        {"knots", R"(["b_spline",1,[0,0,1],[[0,0,0],[1,0,0]]])", "invalid value: 3 knots, expected struct BSplineCurve with poles + degree + 1 = 4 knots"},
        {"too few poles", R"(["b_spline",2,[0,0,0,1,1],[[0,0,0],[1,0,0]]])", "invalid value: 2 poles, expected struct BSplineCurve with at least degree + 1 = 3 poles"},
        {"degree", R"(["b_spline",1000000000,[],[]])", "invalid value: degree 1000000000, expected struct BSplineCurve of degree at most 64"},
        {"weights", R"(["b_spline",0,[0,1],[[0,0,0]],[1,2]])", "invalid value: 2 weights, expected struct BSplineCurve with one weight per pole (1)"},
        {"pts and ts differ", R"(["traced",["foot",["line",[0,0,0],[1,0,0]],)" + plane + R"(],[[0,0,0]],[],false])",
         "invalid value: 1 point and 0 parameters, expected struct Traced with one parameter per point"},
        {"inter of one point", R"(["traced",["inter",)" + plane + "," + "0," + plane + R"(,0],[[0,0,0]],[0],false])",
         "invalid value: 1 point, expected struct Traced with at least 2 points for an inter or chord trace"},
    };
    for (const auto& c : curves) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_back<Curve>(c.text), c.result);
    }
    // The messages also fix the order of the checks. With no poles at all, the missing rows are
    // reported and not the empty knot list. With dv at 65, the degree is reported although the two
    // v knots no longer fit either.
    const ReadCase surfaces[] = {
        {"ragged rows", R"(["b_spline",0,0,[0,1,2],[0,1],[[[0,0,0]],[]]])", "invalid value: rows of 1 and 0 poles, expected struct BSplineSurface with rows of one length"},
        {"no poles", R"(["b_spline",0,0,[],[],[]])", "invalid value: 0 rows of poles, expected struct BSplineSurface with at least du + 1 = 1 rows"},
        {"kv", R"(["b_spline",0,0,[0,1],[0],[[[0,0,0]]]])", "invalid value: 1 knot in kv, expected struct BSplineSurface with row length + dv + 1 = 2 knots in kv"},
        {"weights shape", R"(["b_spline",0,0,[0,1],[0,1],[[[0,0,0]]],[[1,1]]])", "invalid value: weights of another shape than the poles, expected struct BSplineSurface with one weight per pole"},
        {"dv", R"(["b_spline",0,65,[0,1],[0,1],[[[0,0,0]]]])", "invalid value: dv 65, expected struct BSplineSurface of degrees at most 64"},
    };
    for (const auto& c : surfaces) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_back<Surface>(c.text), c.result);
    }
}

// Seeded random records of every kind, nested: written, read and written again.
class Maker {
public:
    double number()
    {
        // About one number in ten is special, shared evenly among the four cases; the second draw
        // happens only then. NaN, a very large value, negative zero and a tiny value reach the
        // parts of number writing that ordinary values miss.
        switch (m_random.uniform(0, 10) < 1 ? int(m_random.uniform(0, 4)) : 4) {
        case 0: return nan;
        case 1: return 1e16 * m_random.uniform(-1, 1);
        case 2: return -0.0;
        case 3: return 1.5e-7;
        default: return m_random.uniform(-100, 100);
        }
    }
    V3 point() { return {number(), number(), number()}; }
    // The axes are arbitrary, neither unit nor perpendicular, and may hold NaN. A reader that
    // normalised frames would break the round trip.
    Frame frame() { return {point(), point(), point(), point()}; }
    std::vector<double> numbers(std::size_t n)
    {
        std::vector<double> out;
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(number());
        return out;
    }
    // Gives 0 to n - 1, since the upper bound is excluded and the conversion truncates.
    int pick(int n) { return int(m_random.uniform(0, n)); }

    // Kinds are taken in turn from a counter instead of at random, so none is left out by chance.
    // At depth 0 the traced kind drops out; it is the one that holds further curves and surfaces,
    // so the recursion ends. Each nested call passes depth - 1.
    Curve curve(int depth)
    {
        int kind = depth > 0 ? m_next_curve++ % 5 : m_next_curve++ % 4;
        switch (kind) {
        case 0: return Line{point(), point()};
        case 1: return Circle{frame(), number()};
        case 2: return Ellipse{frame(), number(), number()};
        case 3: {
            unsigned degree = unsigned(pick(4));
            // With degree 0 to 3 there are one to three poles more than the degree, and the knot
            // count below follows as poles + degree + 1. The counts always fit, while the knots
            // themselves are unsorted and may be NaN, which the reader is expected to accept.
            std::size_t poles = degree + 1 + std::size_t(pick(3));
            BSplineCurve b{degree, numbers(poles + degree + 1), {}, std::nullopt};
            for (std::size_t i = 0; i < poles; ++i)
                b.poles.push_back(point());
            // Half of the splines stay without weights, so both the absent and the present form
            // are covered.
            if (pick(2))
                b.weights = numbers(poles);
            return b;
        }
        default: {
            Traced t;
            switch (m_next_trace++ % 3) {
            // Braced initialisers are evaluated from left to right, so the draws and counters
            // advance in a fixed order. Plain function arguments would leave that order to the
            // compiler and change the records.
            case 0: t.kind = Inter{surface(depth - 1), number(), surface(depth - 1), number()}; break;
            case 1: t.kind = Foot{curve(depth - 1), surface(depth - 1)}; break;
            default: t.kind = Chord{curve(depth - 1), surface(depth - 1), number()}; break;
            }
            // At least two points, because an inter or chord trace with fewer is refused on
            // reading. The parameters have to match the points in number.
            std::size_t n = 2 + std::size_t(pick(3));
            for (std::size_t i = 0; i < n; ++i)
                t.pts.push_back(point());
            t.ts = numbers(n);
            t.closed = pick(2) == 1;
            return t;
        }
        }
    }

    Surface surface(int depth)
    {
        // At depth 0 the choice is limited to the five analytic kinds and the b-spline, none of
        // which contains another curve or surface. Kinds 5 to 8 do, and they take theirs from one
        // level down.
        int kind = depth > 0 ? m_next_surface++ % 10 : std::vector<int>{0, 1, 2, 3, 4, 9}[m_next_surface++ % 6];
        switch (kind) {
        case 0: return Plane{frame()};
        case 1: return Cylinder{frame(), number()};
        case 2: return Cone{frame(), number(), number()};
        case 3: return Sphere{frame(), number()};
        case 4: return Torus{frame(), number(), number()};
        case 5: return Revolution{frame(), curve(depth - 1), number(), number()};
        case 6: return Extrusion{curve(depth - 1), point(), number(), number()};
        // The inner surface is boxed because a surface cannot hold another one directly by value.
        case 7: return Pipe{curve(depth - 1), number(), Box<Surface>(surface(depth - 1)), number(), number()};
        case 8: return Ruled{curve(depth - 1), curve(depth - 1), number(), number()};
        default: {
            BSplineSurface b;
            b.du = unsigned(pick(3));
            b.dv = unsigned(pick(3));
            // The counts are derived from the degrees so that the record is well formed: rows + du
            // + 1 knots in u and columns + dv + 1 in v. For du = 1 and 3 rows this gives 5 knots.
            std::size_t rows = b.du + 1 + std::size_t(pick(2));
            std::size_t columns = b.dv + 1 + std::size_t(pick(2));
            b.ku = numbers(rows + b.du + 1);
            b.kv = numbers(columns + b.dv + 1);
            b.poles.assign(rows, {});
            for (auto& row : b.poles)
                for (std::size_t j = 0; j < columns; ++j)
                    row.push_back(point());
            if (pick(2)) {
                // The weights repeat the shape of the poles row by row, as the reader demands.
                b.weights.emplace();
                for (std::size_t i = 0; i < rows; ++i)
                    b.weights->push_back(numbers(columns));
            }
            return b;
        }
        }
    }

private:
    // A fixed seed makes each Maker produce the same sequence. One draw more or less anywhere
    // above changes all records after it. The counters are shared by all depths, so nested records
    // advance them too.
    testing::Random m_random{42};
    int m_next_curve = 0;
    int m_next_surface = 0;
    int m_next_trace = 0;
};

// Texts are compared instead of values, because the records may hold NaN. A failed ASSERT leaves
// only this helper, so the calling loop goes on with the next record.
template <typename T>
void expect_round_trips(const T& value)
{
    std::string text = compact(value);
    auto parsed = json::parse_content(text);
    ASSERT_TRUE(parsed) << parsed.error().display();
    auto read = T::deserialize(*parsed);
    ASSERT_TRUE(read) << read.error() << "\n" << text;
    EXPECT_EQ(compact(*read), text);

    // The indented layout must reproduce itself and also carry the same values as the compact one,
    // which the second comparison checks.
    std::string laid_out = pretty(value);
    auto parsed_pretty = json::parse_content(laid_out);
    ASSERT_TRUE(parsed_pretty) << parsed_pretty.error().display();
    auto read_pretty = T::deserialize(*parsed_pretty);
    ASSERT_TRUE(read_pretty) << read_pretty.error();
    EXPECT_EQ(pretty(*read_pretty), laid_out);
    EXPECT_EQ(compact(*read_pretty), text);

    // Hashing the finished text in one go must equal the digest of the streamed writer, so the way
    // the writer splits its output may not affect the result.
    Digest whole;
    whole.write_all(text);
    EXPECT_EQ(digest(value), whole.finish());
}

TEST(CadJson, RandomRecordsRoundTrip)
{
    Maker maker;
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        // Depth 3 lets traced curves, pipes and similar kinds nest several levels before the
        // simple kinds end the recursion.
        expect_round_trips(maker.curve(3));
        expect_round_trips(maker.surface(3));
    }
}

// Read straight from text through the record layer, tags by index are taken too.
TEST(CadJson, TextReadsTakeIndexTags)
{
    // This path reads the text directly, without the buffered content the other tests parse first.
    // The tag comes after a field here, so the reader has to cope with a field whose variant is
    // not yet known.
    auto circle = json::from_text<Curve>(R"({"r":1,"type":1,"f":[[0,0,0],[1,0,0],[0,1,0],[0,0,1]]})");
    ASSERT_TRUE(circle) << circle.error().display();
    EXPECT_EQ(compact(*circle), R"({"type":"circle","f":)" + F + R"(,"r":1.0})");
    auto past = json::from_text<Surface>(R"({"type":10})");
    ASSERT_FALSE(past);
    // Errors from this path add a position. Column 10 is the last digit of the offending index.
    EXPECT_EQ(past.error().display(), "invalid value: integer `10`, expected variant index 0 <= i < 10 at line 1 column 10");
}

// Texts of random records cut, spliced and scribbled on: each read gives a record or a
// message, and what is read evaluates and writes again.
TEST(CadJson, DamagedTextsReadOrRefuse)
{
    Maker maker;
    std::vector<std::string> texts;
    for (int i = 0; i < 12; ++i) {
        // Depth 1 keeps the texts short, so that a few edits have a fair chance of hitting
        // something that matters.
        texts.push_back(compact(maker.curve(1)));
        texts.push_back(compact(maker.surface(1)));
    }
    // Fragments that change the structure or go just past a limit; 65, for example, is one above
    // the highest degree the reader accepts.
    static const char* const pieces[] = {"[", "]", "{", "}", ",", "0", "-1", "1e308", "null", "\"type\"", "\"b_spline\"", "65", ":", "1.5", "true"};
    testing::Random random{7};
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random.uniform(0, double(n))); };
    int read = 0;
    for (int i = 0; i < 5000; ++i) {
        std::string text = texts[pick(texts.size())];
        // Between one and three edits; the count is drawn once, when the loop starts.
        for (std::size_t edits = 1 + pick(3); edits > 0; --edits) {
            // The position may equal the length. Inserting and erasing are valid there, but
            // overwriting is not, hence the test in the default branch. Erasing stops at the end
            // of the text by itself.
            std::size_t at = pick(text.size() + 1);
            switch (pick(3)) {
            case 0: text.insert(at, pieces[pick(std::size(pieces))]); break;
            case 1: text.erase(at, 1 + pick(3)); break;
            default:
                if (at < text.size())
                    text[at] = "0123456789[]{},:-e."[pick(19)];
            }
        }
        // Text that is no longer JSON is an accepted outcome. What matters is that parsing returns
        // an error.
        auto value = json::parse_content(text);
        if (!value)
            continue;
        // Every parsed text is offered to both unions, whichever it came from. Names such as
        // b_spline exist in both, so damaged records can get some way into the wrong reader.
        if (auto curve = Curve::deserialize(*value)) {
            ++read;
            // The value is not checked, since damaged numbers can give any point. The call only
            // has to return for whatever record the reader let through.
            curve->d1(0.3);
            EXPECT_FALSE(compact(*curve).empty());
        }
        if (auto surface = Surface::deserialize(*value)) {
            ++read;
            surface->d1(0.3, 0.2);
            EXPECT_FALSE(compact(*surface).empty());
        }
    }
    // Guards against a hollow pass: if nearly all damaged texts were refused, the evaluation and
    // writing above would hardly run.
    EXPECT_GT(read, 50);
}

TEST(CadJson, RoundTripKeepsNaNAndValues)
{
    Surface s = Cylinder{world, nan};
    EXPECT_EQ(compact(s), R"({"type":"cylinder","f":)" + F + R"(,"r":null})");
    auto back = Surface::deserialize(*json::parse_content(compact(s)));
    ASSERT_TRUE(back);
    // The null radius has to come back as NaN, which needs isnan because NaN does not compare
    // equal to itself.
    EXPECT_TRUE(std::isnan(std::get<Cylinder>(back->kind()).r));

    Curve c = BSplineCurve{1, {0, 0, 1, 1}, {{1, 2, 3}, {4, 5, 6}}, std::vector<double>{1, 2}};
    auto again = Curve::deserialize(*json::parse_content(compact(c)));
    ASSERT_TRUE(again);
    // Without NaN the records can be compared by value, which also covers the weights.
    EXPECT_EQ(*again, c);
}

TEST(CadJson, DeepNestingStopsAtTheReadersLimit)
{
    Surface s = Plane{world};
    // Each pass wraps the previous surface in another pipe. The right side is built completely
    // before the assignment, so s can be moved into the box and then receive the result; moving
    // also avoids copying the growing chain.
    for (int i = 0; i < 200; ++i)
        s = Pipe{Line{{0, 0, 0}, {1, 0, 0}}, 1, Box<Surface>(std::move(s)), 0, 1};
    // Writing 200 levels works, and it is the parser that refuses them, with an error instead of
    // exhausting the stack. Only part of the message is compared, so any wording around it is free
    // to change.
    auto parsed = json::parse_content(compact(s));
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.error().message.find("recursion limit exceeded"), std::string::npos);
}

} // namespace
} // namespace hv::cad::brep::geom
