// Storage for boxed syntax-tree nodes: bump allocation from 64 KiB chunks, each chunk
// released whole once every node carved from it has died. A parse allocates its nodes
// one after another and a tree dies all at once, so a node costs a pointer bump and an
// atomic decrement instead of a general-purpose malloc and free, and the chunks go back
// in one release per 64 KiB. Nodes may die on any thread: a chunk's count of live nodes
// is atomic, and the chunk a node belongs to is found from the node's address.
#include "hv/jsvm/ast.hpp"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace hv::jsvm::ast::node_heap {

namespace {

constexpr std::size_t chunk_size = std::size_t { 1 } << 16;
// Node records hold pointers, counts and positions: none needs more than pointer
// alignment, so blocks are rounded to 8 bytes (an expression takes 56, not 64).
constexpr std::size_t granule = alignof(void*);
static_assert(alignof(Expr) <= granule && alignof(Stmt) <= granule && alignof(Pattern) <= granule
              && alignof(ForInit) <= granule && alignof(ForHead) <= granule && alignof(TemplatePieces) <= granule
              && alignof(TaggedPieces) <= granule);

// While a chunk is the one its thread allocates from, its count holds this bias, so the
// deaths of nodes already handed out never bring it to zero early.
constexpr std::int64_t open_bias = std::int64_t { 1 } << 40;

struct alignas(granule) Chunk {
    std::atomic<std::int64_t> live;
};

constexpr std::size_t first_offset = (sizeof(Chunk) + granule - 1) / granule * granule;

void drop(Chunk* chunk, std::int64_t count) noexcept
{
    if (chunk->live.fetch_sub(count, std::memory_order_acq_rel) == count) {
        chunk->~Chunk();
        std::free(chunk);
    }
}

// The chunk the calling thread carves nodes from.
class Cursor {
public:
    Cursor() = default;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    ~Cursor() { retire(); }

    void* allocate(std::size_t size)
    {
        size = (size + granule - 1) / granule * granule;
        if (static_cast<std::size_t>(m_end - m_next) < size)
            open();
        void* node = m_next;
        m_next += size;
        ++m_handed_out;
        return node;
    }

private:
    void open()
    {
        retire();
        void* memory = std::aligned_alloc(chunk_size, chunk_size);
        if (!memory)
            throw std::bad_alloc();
        m_chunk = new (memory) Chunk { open_bias };
        m_next = static_cast<char*>(memory) + first_offset;
        m_end = static_cast<char*>(memory) + chunk_size;
        m_handed_out = 0;
    }
    // Gives up the chunk: from here its count is its live nodes alone.
    void retire() noexcept
    {
        if (m_chunk)
            drop(m_chunk, open_bias - m_handed_out);
        m_chunk = nullptr;
        m_next = m_end = nullptr;
    }

    Chunk* m_chunk = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
    std::int64_t m_handed_out = 0;
};

thread_local Cursor cursor;

} // namespace

void* allocate(std::size_t size)
{
    if (size > max_node_size)
        return ::operator new(size);
    return cursor.allocate(size);
}

void release(void* node, std::size_t size) noexcept
{
    if (!node)
        return;
    if (size > max_node_size) {
        ::operator delete(node, size);
        return;
    }
    auto address = reinterpret_cast<std::uintptr_t>(node);
    drop(reinterpret_cast<Chunk*>(address & ~(chunk_size - 1)), 1);
}

} // namespace hv::jsvm::ast::node_heap
