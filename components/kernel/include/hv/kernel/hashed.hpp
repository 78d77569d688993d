// Hashed<T, Piece>: a record of the kernel state held copy-on-write, as hv::Shared
// holds one, together with the bytes the state hash wrote for it. The bytes belong to
// the record: every copy of the holder (a snapshot, a fork, a restored world) shares
// them with the record, and the first change through make_mut drops them, so the
// state hash writes a record again only after it changed.
//
// A piece type that can reuse parts of an earlier piece (a computer's, whose unchanged
// files keep their bytes) is marked with `reuses_earlier_piece`: make_mut then keeps
// the dropped piece aside as `earlier()` for the next piece to draw on.
//
// Filling the cache is the only change made to a shared record; it goes through an
// atomic reference, so worlds sharing a record may be hashed from different threads.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "hv/json/forward.hpp"

namespace hv::kernel {

// The bytes of a record that has no finer pieces: its compact text, objects in key order.
struct HashText {
    std::string text;
};

// The bytes of a computer, assembled from pieces of its files (hash_members.hpp).
struct ComputerPiece;
// The hash of the document's beginning up to the end of the definition (hash_members.hpp).
struct DefinitionPiece;

template <typename Piece>
inline constexpr bool reuses_earlier_piece = false;
template <>
inline constexpr bool reuses_earlier_piece<ComputerPiece> = true;

template <typename T, typename Piece = HashText>
class Hashed {
public:
    Hashed() : m_box(std::make_shared<Box>()) { }
    explicit Hashed(T value) : m_box(std::make_shared<Box>(std::move(value))) { }

    const T& operator*() const { return m_box->value; }
    const T* operator->() const { return &m_box->value; }

    // The record for changing, this holder's own (copied first when shared). Its hash
    // bytes are dropped. A reference taken here must not be kept past a state hash.
    T& make_mut()
    {
        if (m_box.use_count() > 1) {
            auto own = std::make_shared<Box>(m_box->value);
            if constexpr (reuses_earlier_piece<Piece>) {
                own->earlier = m_box->piece.load();
                if (!own->earlier)
                    own->earlier = m_box->earlier;
            }
            m_box = std::move(own);
        } else if (auto dropped = m_box->piece.exchange(nullptr); dropped && reuses_earlier_piece<Piece>) {
            m_box->earlier = std::move(dropped);
        }
        return m_box->value;
    }

    bool shares_with(const Hashed& other) const { return m_box == other.m_box; }

    // The hash bytes of the record as it is, when known.
    std::shared_ptr<const Piece> piece() const { return m_box->piece.load(); }
    // Remembers the hash bytes of the record as it is.
    void keep_piece(std::shared_ptr<const Piece> piece) const { m_box->piece.store(std::move(piece)); }
    // The bytes of the record before its latest change, when the piece type reuses them.
    const std::shared_ptr<const Piece>& earlier() const { return m_box->earlier; }

    friend bool operator==(const Hashed& a, const Hashed& b) { return a.m_box == b.m_box || *a == *b; }

private:
    struct Box {
        Box() = default;
        explicit Box(T v) : value(std::move(v)) { }
        T value;
        mutable std::atomic<std::shared_ptr<const Piece>> piece;
        std::shared_ptr<const Piece> earlier;
    };
    std::shared_ptr<Box> m_box;
};

} // namespace hv::kernel

namespace hv::json {
template <typename T, typename Piece>
struct Codec<::hv::kernel::Hashed<T, Piece>>;
} // namespace hv::json
