// Database files: the schema state read from and written as the image of a file in
// the SQLite 3 database file format. `read` takes a whole image and gives a fresh
// State (tables re-created from their stored CREATE texts, rows loaded, indexes
// rebuilt from rows); `write` lays out the whole State as a fresh image of 4096-byte
// pages. Below them are the encodings both share: varints, records, b-tree cells and
// pages, and the split of a payload between its page and overflow pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "hv/base/bytes.hpp"
#include "hv/sql/error.hpp"
#include "hv/sql/schema.hpp"
#include "hv/sql/value.hpp"

namespace hv::sql::file {

// Pages this engine writes: 4096 bytes, none reserved.
constexpr std::size_t page_size = 4096;
// The page that holds byte offset 1 GiB is the first one an image may not use.
constexpr std::uint32_t max_pages = 262144;

// b-tree page types.
constexpr std::uint8_t index_interior = 2;
constexpr std::uint8_t table_interior = 5;
constexpr std::uint8_t index_leaf = 10;
constexpr std::uint8_t table_leaf = 13;

// "database disk image is malformed" (code 11): every structural fault of an image.
SqlError malformed();

// A varint's value and its length in bytes; none when the bytes end first.
std::optional<std::pair<std::uint64_t, std::size_t>> get_varint(std::span<const std::uint8_t> bytes);
void put_varint(std::uint64_t value, Bytes& out);

// A record payload's values; malformed for any fault of its header or body.
Result<Row> decode_record(std::span<const std::uint8_t> payload);
Bytes encode_record(const Row& values);
// The length of `encode_record(values)`, without building it.
std::size_t record_size(const Row& values);

// How many bytes of a payload stay in its cell for a usable page size; the rest goes
// to overflow pages of usable - 4 bytes each.
std::size_t local_size(std::size_t usable, std::size_t payload, bool index_cell);

// The pages of an image being built; page n is entry n - 1. Pages past `limit` are
// counted but not kept (their writes go to a scratch page), so a layout that outgrows
// the image size still gives every root page number.
class PageList {
public:
    explicit PageList(std::uint32_t limit = max_pages) : m_limit(limit) { }
    // A new zero page; its number.
    std::uint32_t append();
    std::uint8_t* page(std::uint32_t number);
    std::uint32_t count() const { return m_count; }
    bool full() const { return m_count > m_limit; }
    const std::vector<Bytes>& pages() const { return m_pages; }

private:
    std::vector<Bytes> m_pages;
    Bytes m_scratch = Bytes(page_size);
    std::uint32_t m_count = 0;
    std::uint32_t m_limit;
};

// The part of a payload its cell keeps: the local bytes, then, when it spills, the
// number of the first of its overflow pages, which are appended in chain order.
Bytes spill(PageList& pages, std::span<const std::uint8_t> payload, bool index_cell);
// An index cell: on interior pages the left child's number first, then the payload's
// length and its spilled form.
Bytes index_cell(PageList& pages, bool interior, std::uint32_t left_child, std::span<const std::uint8_t> payload);
// One page: cells packed from the end in order, the header at `header_offset` (100 on
// page 1), the pointer array behind it.
Bytes page(std::uint8_t type, const std::vector<Bytes>& cells, bool interior, std::uint32_t right_child, std::size_t header_offset);

struct Layout {
    PageList pages;
    std::map<std::string, std::uint32_t> roots; // object key to root page number
};

// Every b-tree of the state's image; pure, never changes the state.
Layout layout(const State& state, std::uint32_t limit = max_pages);

// The image of the state. Fails with "database or disk is full" (code 13) when it
// would need more than `limit` pages (1 GiB).
Result<Bytes> write(const State& state, std::uint32_t limit = max_pages);

// A fresh state from a whole image: "file is not a database" (26) for a short image,
// a wrong magic or page size; "database disk image is malformed" (11) for any fault
// of its pages; the parser's or the definitions' errors for stored SQL they refuse.
// Work and memory stay linear in the image and the rows it holds.
Result<State> read(std::span<const std::uint8_t> image);

} // namespace hv::sql::file
