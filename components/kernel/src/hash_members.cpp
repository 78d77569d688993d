#include "hash_members.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include "hv/base/assert.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/writer.hpp"
#include "hv/kernel/hashed_json.hpp"

namespace hv::kernel {

namespace {

// A byte's value followed by a comma, padded to four characters.
struct ByteText {
    std::array<char, 4> text {};
    std::uint8_t length = 0;
};

constexpr std::array<ByteText, 256> byte_texts = [] {
    std::array<ByteText, 256> table {};
    for (unsigned value = 0; value < 256; ++value) {
        auto& entry = table[value];
        if (value >= 100)
            entry.text[entry.length++] = static_cast<char>('0' + value / 100);
        if (value >= 10)
            entry.text[entry.length++] = static_cast<char>('0' + value / 10 % 10);
        entry.text[entry.length++] = static_cast<char>('0' + value % 10);
        entry.text[entry.length++] = ',';
    }
    return table;
}();

} // namespace

HashStream::HashStream()
    : m_buffer(new char[capacity])
{
}

HashStream::HashStream(const Sha256& start)
    : m_sha(start)
    , m_buffer(new char[capacity])
{
}

Sha256 HashStream::state()
{
    flush();
    return m_sha;
}

void HashStream::flush()
{
    m_sha.update(std::string_view(m_buffer.get(), m_fill));
    m_fill = 0;
}

void HashStream::text(std::string_view bytes)
{
    if (bytes.size() > capacity - m_fill)
        flush();
    if (bytes.size() >= capacity / 2) {
        m_sha.update(bytes);
        return;
    }
    std::memcpy(m_buffer.get() + m_fill, bytes.data(), bytes.size());
    m_fill += bytes.size();
}

void HashStream::byte_array(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty()) {
        text("[]");
        return;
    }
    text("[");

    // Every value is written with a comma after it, four characters at a time; the
    // last comma, still in the buffer, becomes the closing bracket.
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (capacity - m_fill < 64)
            flush();
        std::size_t end = std::min(bytes.size(), at + (capacity - m_fill) / 4);
        char* out = m_buffer.get() + m_fill;
        for (; at < end; ++at) {
            const ByteText& entry = byte_texts[bytes[at]];
            std::memcpy(out, entry.text.data(), 4);
            out += entry.length;
        }
        m_fill = static_cast<std::size_t>(out - m_buffer.get());
    }
    m_buffer[m_fill - 1] = ']';
}

std::string HashStream::finish()
{
    flush();
    return to_hex(m_sha.finish());
}

namespace {

class TextSink final : public json::Sink {
public:
    void write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

// Writes an object member by member, stepping into the member `path` names; the
// member at the end of the path is left out and its place noted in `hole`. The
// path is a few keys long, so is the recursion.
void write_stepping(json::Writer& writer, const json::Value& value, std::span<const std::string_view> path, TextSink& sink,
    std::optional<std::size_t>& hole)
{
    if (path.empty()) {
        writer.flush();
        hole = sink.text.size();
        writer.raw_value("");
        return;
    }
    const json::Object* object = value.if_object();
    HV_ASSERT(object != nullptr, "a member path leads through objects");
    writer.begin_object();
    for (const auto& member : *object) {
        writer.key(member.key);
        if (member.key == path.front())
            write_stepping(writer, member.value, path.subspan(1), sink, hole);
        else
            writer.value(member.value);
    }
    writer.end_object();
}

// Decimal digits of a number.
int decimal_digits(std::uint64_t value)
{
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

constexpr std::array<std::uint64_t, 20> powers_of_ten = [] {
    std::array<std::uint64_t, 20> powers {};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}();

// Whether the text of `a` (of `a_digits` digits) sorts before that of `b`: compared
// on the digits both have; a text that is the other's beginning comes first.
bool text_before(std::uint64_t a, int a_digits, std::uint64_t b, int b_digits)
{
    if (a_digits == b_digits)
        return a < b;
    if (a_digits < b_digits)
        return a <= b / powers_of_ten[b_digits - a_digits];
    return a / powers_of_ten[a_digits - b_digits] < b;
}

std::shared_ptr<const InodePiece> inode_piece(std::uint64_t number, std::shared_ptr<const computer::Inode> inode)
{
    auto piece = std::make_shared<InodePiece>();
    piece->number = number;
    std::string key = "\"" + std::to_string(number) + "\":";
    if (const auto* file = inode->kind.if_file()) {
        // The inode without its contents, cut where they stand.
        computer::Inode bare = *inode;
        bare.kind = computer::NodeKind::file({});
        static constexpr std::array<std::string_view, 2> contents_path { "kind", "File" };
        auto around = write_around(json::to_value(bare), contents_path);
        piece->text = key + around.before + around.after;
        piece->split = key.size() + around.before.size();
        piece->contents = file->contents.get();
    } else {
        piece->text = key + json::to_text(json::to_value(*inode));
        piece->split = piece->text.size();
    }
    piece->inode = std::move(inode);
    return piece;
}

} // namespace

TextAround write_around(const json::Value& value, std::span<const std::string_view> path)
{
    TextSink sink;
    std::optional<std::size_t> hole;
    {
        json::Writer writer(sink);
        write_stepping(writer, value, path, sink, hole);
        writer.flush();
    }
    HV_ASSERT(hole.has_value(), "the member to write around is there");
    return TextAround { sink.text.substr(0, *hole), sink.text.substr(*hole) };
}

std::vector<std::uint32_t> decimal_text_order(std::span<const std::uint64_t> numbers)
{
    // 1. Ascending numbers fall into runs of equal length; within a run the texts are
    //    in order already.
    struct Run {
        std::size_t next = 0;
        std::size_t end = 0;
        int digits = 0;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        int digits = decimal_digits(numbers[i]);
        if (runs.empty() || runs.back().digits != digits)
            runs.push_back(Run { i, i + 1, digits });
        else
            runs.back().end = i + 1;
    }

    // 2. The runs (at most twenty) merged by text.
    std::vector<std::uint32_t> order;
    order.reserve(numbers.size());
    while (order.size() < numbers.size()) {
        Run* first = nullptr;
        for (auto& run : runs) {
            if (run.next < run.end
                && (!first || text_before(numbers[run.next], run.digits, numbers[first->next], first->digits)))
                first = &run;
        }
        order.push_back(static_cast<std::uint32_t>(first->next++));
    }
    return order;
}

std::shared_ptr<const DefinitionPiece> definition_piece(const HashedDefinition& holder)
{
    if (auto known = holder.piece())
        return known;
    HashStream out;
    out.text("[");
    out.text(json::to_text(json::Value(Snapshot::engine_tag)));
    out.text(",");
    out.text(json::to_text(json::to_value(*holder)));
    auto piece = std::make_shared<const DefinitionPiece>(DefinitionPiece { out.state() });
    holder.keep_piece(piece);
    return piece;
}

std::shared_ptr<const ComputerPiece> computer_piece(const HashedComputer& holder)
{
    if (auto known = holder.piece())
        return known;
    const computer::Computer& machine = *holder;
    auto piece = std::make_shared<ComputerPiece>();

    // 1. The computer's own members, around its inode table.
    {
        computer::Computer bare = machine;
        bare.vfs.nodes = computer::InodeTable {};
        static constexpr std::array<std::string_view, 2> table_path { "vfs", "nodes" };
        auto around = write_around(json::to_value(bare), table_path);
        piece->before = std::move(around.before);
        piece->after = std::move(around.after);
    }

    // 2. One piece per inode, in ascending number. An inode the earlier piece holds
    //    is unchanged when the table still has that very inode: held there, it was
    //    copied before any change.
    const ComputerPiece* earlier = holder.earlier().get();
    std::size_t at = 0;
    bool same_numbers = earlier != nullptr;
    std::vector<std::uint64_t> numbers;
    numbers.reserve(machine.vfs.nodes.size());
    piece->inodes.reserve(machine.vfs.nodes.size());
    machine.vfs.nodes.for_each([&](std::uint64_t number, const computer::Inode& inode) {
        numbers.push_back(number);
        if (earlier) {
            for (; at < earlier->inodes.size() && earlier->inodes[at]->number < number; ++at)
                same_numbers = false;
            if (at < earlier->inodes.size() && earlier->inodes[at]->number == number) {
                const auto& known = earlier->inodes[at++];
                if (known->inode.get() == &inode) {
                    piece->inodes.push_back(known);
                    return;
                }
            } else {
                same_numbers = false;
            }
        }
        piece->inodes.push_back(inode_piece(number, machine.vfs.nodes.share(number)));
    });
    if (earlier && at != earlier->inodes.size())
        same_numbers = false;

    // 3. The order of their members: the earlier one while the numbers are the same.
    piece->text_order = same_numbers ? earlier->text_order : decimal_text_order(numbers);

    holder.keep_piece(piece);
    return piece;
}

void stream_computer(HashStream& out, const ComputerPiece& piece)
{
    out.text(piece.before);
    out.text("{");
    bool first = true;
    for (std::uint32_t index : piece.text_order) {
        if (!first)
            out.text(",");
        first = false;
        const InodePiece& inode = *piece.inodes[index];
        std::string_view text = inode.text;
        out.text(text.substr(0, inode.split));
        if (inode.contents) {
            out.byte_array(*inode.contents);
            out.text(text.substr(inode.split));
        }
    }
    out.text("}");
    out.text(piece.after);
}

} // namespace hv::kernel
