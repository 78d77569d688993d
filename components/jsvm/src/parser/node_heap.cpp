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

// The chunk the calling thread carves nodes from. Plain data, set up before the thread
// runs, so reaching it costs no check of whether the thread's copy exists yet.
struct Cursor {
    Chunk* chunk;
    char* next;
    char* end;
    std::int64_t handed_out;
};

constinit thread_local Cursor cursor {}; // per thread: where nodes lie in memory, never what they hold

// Gives up the calling thread's chunk: from here its count is its live nodes alone.
void retire() noexcept
{
    if (cursor.chunk)
        drop(cursor.chunk, open_bias - cursor.handed_out);
    cursor = {};
}

// Retires the thread's chunk when the thread ends; armed with the thread's first chunk.
struct Retirer {
    bool armed = false;
    ~Retirer() { retire(); }
};

thread_local Retirer retirer; // per thread: frees the last chunk at thread exit, no output

[[gnu::noinline]] void* open_and_allocate(std::size_t size)
{
    retirer.armed = true;
    retire();
    void* memory = std::aligned_alloc(chunk_size, chunk_size);
    if (!memory)
        throw std::bad_alloc();
    cursor.chunk = new (memory) Chunk { open_bias };
    cursor.next = static_cast<char*>(memory) + first_offset + size;
    cursor.end = static_cast<char*>(memory) + chunk_size;
    cursor.handed_out = 1;
    return static_cast<char*>(memory) + first_offset;
}

} // namespace

void* allocate(std::size_t size)
{
    if (size > max_node_size)
        return ::operator new(size);
    size = (size + granule - 1) / granule * granule;
    Cursor& here = cursor;
    if (static_cast<std::size_t>(here.end - here.next) < size) [[unlikely]]
        return open_and_allocate(size);
    void* node = here.next;
    here.next += size;
    ++here.handed_out;
    return node;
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
