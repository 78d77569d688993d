// Path painting by rows: which pixels of one node row a path's stroke core, its
// anti-aliased edge band and its fill cover, worked out once per row from the segments
// that can reach it instead of testing every segment at every pixel.
//
// The answers are exactly those of the per-pixel rule (distance tests against every
// segment, the even-odd test against every edge): a segment's pixels within a distance
// on a row form one run, since the set of points within a distance of a segment is
// convex; the run's ends are estimated in floating point and then settled by the exact
// integer test, so no rounding can change a pixel. Coordinates are held in eighths of a
// pixel as 64-bit integers, products that can pass 63 bits in 128 bits; this holds for
// points within `scene::max_narrow_path_coordinate`, which callers check first.
#pragma once
#include <array>
#include <map>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "hv/scene/node.hpp"
#include "hv/scene/path_work.hpp"

namespace hv::render {

using i128 = __int128;

// A path's colour and alpha at one pixel, or nothing (alpha 0 and `some` false).
struct PathSample {
    std::uint32_t r = 0, g = 0, b = 0, alpha = 0;
    bool some = false;
};


// A path's segments prepared once for all the rows and parts a node is painted in:
// end points in eighths, each segment's reach of rows, the order of their first rows,
// the box of pixels the path can touch, and its colours.
struct PathSegment {
    std::int64_t ax, ay, bx, by; // end points, eighths
    std::int64_t dx, dy;
    std::int64_t length2;
    double length; // its square root, for the run estimates of small pictures
    std::int64_t top, bottom; // node rows of its reach, inclusive
};

struct PathShape {
    // Prepares the segments of `path`, whose points are narrow (`PathRows::narrow`).
    explicit PathShape(const scene::Path& path);

    // The distance within which a pixel is sampled: the stroke's edge, else the fill's outline.
    std::int64_t edge_threshold() const { return stroke_active ? 4 * width + 5 : 5; }

    std::vector<PathSegment> segments;
    std::vector<std::uint32_t> by_top; // segment indices by ascending top row
    std::size_t points = 0;
    bool stroke_active = false;
    bool fill_active = false;
    bool small = false; // the run estimates may use doubles
    std::int64_t width = 0; // stroke width
    std::int64_t box_left = 0, box_right = -1, box_top = 0, box_bottom = -1;
    PathSample stroke, fill;
};

class PathRows {
public:
    // What a pixel of a row shows.
    enum class Class : std::uint8_t { Nothing, Fill, Stroke, Sampled };

    // How rows will be asked: in ascending order (a sweep), or in any order (rows are
    // kept once worked out, up to `max_cached_rows`).
    enum class RowOrder : std::uint8_t { Ascending, Any };
    static constexpr std::size_t max_cached_rows = scene::max_cached_path_rows;

    // Rows of a prepared path, which must outlive them. `first` to `last` (inclusive)
    // are the node columns that rows are asked about.
    PathRows(const PathShape& shape, std::int64_t first, std::int64_t last, RowOrder order);

    // Whether a path's points are all narrow enough for this painter.
    static bool narrow(const scene::Path& path);

    // Works out row v.
    void prepare(std::int64_t v);

    // The class of every column first..last of the prepared row, into `out`
    // (last - first + 1 entries).
    void classify_row(std::span<Class> out) const;

    // The class of one column of the prepared row.
    Class classify(std::int64_t u) const;

    // The 16-sample colour of column u of the prepared row. Calls for one row in
    // ascending u are cheapest.
    PathSample sample(std::int64_t u);

    PathSample stroke_colour() const { return m_shape.stroke; }
    PathSample fill_colour() const { return m_shape.fill; }

    // The node pixels the path can touch at all: outside them every pixel shows nothing.
    bool reaches(std::int64_t u, std::int64_t v) const
    {
        return u >= m_shape.box_left && u <= m_shape.box_right && reaches_row(v);
    }
    bool reaches_row(std::int64_t v) const { return v >= m_shape.box_top && v <= m_shape.box_bottom; }

private:
    struct Run {
        std::int64_t first, last;
    };
    // Points (step * k, y) for k from first to last: pixel positions (step 8) or
    // sample positions (step 1), in eighths.
    struct Line {
        std::int64_t y, step, first, last;
    };

    static bool near(const PathSegment& s, std::int64_t qx, std::int64_t qy, std::int64_t threshold);
    // The k of the line whose point lies within `threshold` of the segment; false when
    // there are none.
    bool columns_within(const PathSegment& s, const Line& line, std::int64_t threshold, Run& run) const;
    template<class Real>
    bool columns_within(const PathSegment& s, const Line& line, std::int64_t threshold, Run& run) const;
    static void merge(std::vector<Run>& runs);
    static bool in_runs(const std::vector<Run>& runs, std::int64_t u);
    bool inside(std::size_t row, std::int64_t qx) const;

    const PathShape& m_shape;
    std::int64_t m_first = 0, m_last = -1;

    // What a row needs: runs of columns in the stroke core and in the sampled band,
    // runs of sample positions (x in eighths) within the stroke's half width on the
    // sample rows 8v - 3, 8v - 1, 8v + 1 and 8v + 3, and the even-odd crossings of the
    // rows 8v - 3, 8v - 1, 8v, 8v + 1, 8v + 3: a point (qx, row) is inside when an odd
    // number of them exceed qx (ascending).
    struct Row {
        std::vector<Run> core, band;
        std::vector<Run> sample_stroke[4];
        std::vector<std::int64_t> crossings[5];
    };
    void build(std::int64_t v, Row& out) const;

    // The prepared row.
    std::int64_t m_row = 0;
    bool m_prepared = false;
    bool m_cache_rows = false;
    const Row* m_current = nullptr;
    Row m_scratch;
    std::map<std::int64_t, Row> m_cache;
    std::size_t m_next = 0;              // next segment in m_by_top to join
    std::vector<std::uint32_t> m_active; // segments whose reach holds the row
    // Where `sample` stands in each sample row's stroke runs and crossings.
    struct Cursor {
        std::size_t run = 0, crossing = 0;
    };
    std::array<Cursor, 4> m_cursors {};
    std::int64_t m_cursor_u = 0;
};

} // namespace hv::render
