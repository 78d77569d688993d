// The pieces the state hash streams: compact JSON texts kept with the records they
// were written for (hashed.hpp), a computer's text assembled from one piece per inode,
// and the SHA-256 stream that takes them, writing file contents as their arrays of
// byte values on the way instead of keeping those 3.6 times larger texts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/base/sha256.hpp"
#include "hv/computer/inode.hpp"
#include "hv/json/value.hpp"
#include "hv/kernel/hashed.hpp"
#include "hv/kernel/snapshot.hpp"

namespace hv::kernel {

// Bytes fed to one SHA-256, gathered into large updates.
class HashStream {
public:
    HashStream();
    // Goes on from a digest's state.
    explicit HashStream(const Sha256& start);
    void text(std::string_view bytes);
    // The JSON array of the bytes' values: [104,105].
    void byte_array(std::span<const std::uint8_t> bytes);
    // The digest's state after everything written, to go on from later.
    Sha256 state();
    // The digest of everything written, as 64 lowercase hexadecimal digits.
    std::string finish();

private:
    void flush();

    static constexpr std::size_t capacity = std::size_t(1) << 16;
    Sha256 m_sha;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_fill = 0;
};

// A value's compact text cut around one member: the text before that member's value
// and the text after it. `path` names the member by the object keys leading to it.
struct TextAround {
    std::string before;
    std::string after;
};
TextAround write_around(const json::Value& value, std::span<const std::string_view> path);

// The text of a record, made by `write` and kept with the record when not known.
template <typename T, typename Write>
std::shared_ptr<const HashText> text_piece(const Hashed<T>& holder, Write write)
{
    auto piece = holder.piece();
    if (!piece) {
        HashText made { write(*holder) };
        made.text.shrink_to_fit();
        piece = std::make_shared<const HashText>(std::move(made));
        holder.keep_piece(piece);
    }
    return piece;
}

// The digest's state after the hashed document's beginning: the opening bracket, the
// engine tag and the definition. Its text is never kept: a definition with large
// initial files costs its hashing once, not on every hash.
struct DefinitionPiece {
    Sha256 opened;
};

// The definition's piece, made and kept with it when not known.
std::shared_ptr<const DefinitionPiece> definition_piece(const HashedDefinition& definition);

// One inode's member of the inode table: "{number}":{...}. A file's contents are not
// kept: they are written at `split` into the text when streamed.
struct InodePiece {
    std::uint64_t number = 0;
    // Held, so that no table changes this inode in place: a pointer equal to a
    // table's inode means the inode is unchanged.
    std::shared_ptr<const computer::Inode> inode;
    std::string text;
    std::size_t split = 0;
    const Bytes* contents = nullptr; // the file's bytes (held by `inode`); null for other kinds
};

struct ComputerPiece {
    std::string before; // the computer's text up to its inode table
    std::string after;  // the rest after it
    std::vector<std::shared_ptr<const InodePiece>> inodes; // in ascending number
    std::vector<std::uint32_t> text_order; // indices into `inodes`, in byte order of the numbers' text
};

// The computer's piece, made (reusing the unchanged inodes of its earlier piece) and
// kept with it when not known.
std::shared_ptr<const ComputerPiece> computer_piece(const HashedComputer& computer);
void stream_computer(HashStream& out, const ComputerPiece& piece);

// Positions in `numbers` (ascending) in the byte order of their decimal texts, as an
// object keyed by them lists them ("10" before "9").
std::vector<std::uint32_t> decimal_text_order(std::span<const std::uint64_t> numbers);

} // namespace hv::kernel
