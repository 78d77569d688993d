/*
 * Stores one application's state record in a type-erased value: a tag, a MemberKind table of
 * operations, and room for the record either on the heap or inside the object, as held(tag)
 * decides. A null m_kind marks the value empty. New and copied records go through build, moves go
 * through take, and clear ends a record's life. JSON output, digests and equality reach the record
 * through the same table, using the address place() gives.
 */
#include "hv/applications/native_app.hpp"

#include <array>
#include <new>

#include "apps/member.hpp"
#include "hv/applications/native_launch.hpp"
#include "hv/base/assert.hpp"
#include "hv/base/digest.hpp"
#include "hv/base/try.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/writer.hpp"
#include "hv/protocol/fingerprint.hpp"

namespace hv::applications {

namespace {

struct Row {
    std::string_view record;
    const MemberKind* member;
};

// The rows are indexed by the numeric value of AppTag, so their order in native_apps.def must
// match the enumerators.
constexpr auto rows = std::to_array<Row>({
#define HV_NATIVE_APP(tag, Record, held, member, launch, prefix, http) { #Record, member },
#include "hv/applications/native_apps.def"
#undef HV_NATIVE_APP
});

// Members lent to applications that do not exist yet, by StandInMember (tests only).
std::array<const MemberKind*, app_count> stand_ins {};

constexpr std::size_t index_of(AppTag tag) { return static_cast<std::size_t>(tag); }

// The size and alignment given here must be given again to release, so both take the same
// MemberKind.
void* allocate(const MemberKind& kind) { return ::operator new(kind.size, std::align_val_t(kind.alignment)); }
void release(const MemberKind& kind, void* at) { ::operator delete(at, kind.size, std::align_val_t(kind.alignment)); }

} // namespace

const MemberKind* member_of(AppTag tag)
{
    auto& row = rows[index_of(tag)];
    if (row.member) {
        // Compares the names as text, which catches a row whose Record and member arguments
        // disagree.
        HV_ASSERT(row.member->record == row.record, "an application row naming another record type than its member's");
        return row.member;
    }
    return stand_ins[index_of(tag)];
}

StandInMember::StandInMember(AppTag tag, const MemberKind& kind)
    : m_tag(tag)
{
    HV_ASSERT(!rows[index_of(tag)].member && !stand_ins[index_of(tag)], "a stand-in for an application that has a member");
    stand_ins[index_of(tag)] = &kind;
}

StandInMember::~StandInMember() { stand_ins[index_of(m_tag)] = nullptr; }

NativeApp NativeApp::build(AppTag tag, const void* type, Construct construct, void* context)
{
    auto* kind = member_of(tag);
    HV_ASSERT(kind, "a window of an application that does not exist in this world");
    // The construct callback writes its record into raw room sized by kind, so the type keys must
    // agree before it runs.
    HV_ASSERT(kind->type == type, "a window built from another record type than its application's");
    return build(tag, *kind, construct, context);
}

NativeApp NativeApp::build(AppTag tag, const MemberKind& kind, Construct construct, void* context)
{
    NativeApp app;
    app.m_tag = tag;
    if (held(tag) == Held::owned) {
        void* at = allocate(kind);
        try {
            construct(at, context);
        } catch (...) {
            // No record was constructed, so the room is freed without calling destroy.
            release(kind, at);
            throw;
        }
        app.m_owned = at;
    } else {
        HV_ASSERT(kind.size <= in_place_capacity && kind.alignment <= alignof(std::max_align_t),
            "an application record held in place that does not fit the union");
        construct(app.m_in_place, context);
    }
    // Set last: if construct throws, app still counts as empty and its destructor leaves the
    // unbuilt record alone. This relies on m_kind starting out null.
    app.m_kind = &kind;
    return app;
}

std::expected<NativeApp, std::string> NativeApp::read(json::Value content)
{
    // 1. The tag, and the rest of the content for the record.
    auto found = HV_TRY(find_tag(std::move(content)));

    // 2. The application must exist in this world.
    auto* kind = member_of(found.tag);
    if (!kind)
        return std::unexpected(unavailable_message(found.tag));

    // 3. Its record, read from the rest by the record's own reader, as buffered content.
    try {
        auto read = [](void* at, void* context) {
            auto& [rest, kind] = *static_cast<std::pair<const json::Value*, const MemberKind*>*>(context);
            kind->read(json::ValueReader(*rest).as_content(), at);
        };
        // Lives on the stack, which is enough because build runs the callback before it returns.
        std::pair<const json::Value*, const MemberKind*> context { &found.rest, kind };
        return build(found.tag, *kind, read, &context);
    } catch (json::Error& error) {
        return std::unexpected(std::move(error.message));
    }
}

// On an empty value the address holds no record, so callers check for one first.
void* NativeApp::place() const
{
    return held(m_tag) == Held::owned ? m_owned : static_cast<void*>(const_cast<std::byte*>(m_in_place));
}

// Overwrites this value without destroying anything, so it must hold no record: it is either new
// or just cleared.
void NativeApp::take(NativeApp& other) noexcept
{
    m_tag = other.m_tag;
    m_kind = other.m_kind;
    if (!m_kind)
        return;
    if (held(m_tag) == Held::owned) {
        // An owned record stays at its address and changes hands by pointer; its move constructor
        // does not run.
        m_owned = other.m_owned;
    } else {
        // Records are moved out of the source's room and the source's husk dropped.
        m_kind->move(other.m_in_place, m_in_place);
        m_kind->destroy(other.m_in_place);
    }
    // Leaves the source empty, so its destructor neither destroys nor frees the record again.
    other.m_kind = nullptr;
}

void* NativeApp::record_as(const void* type) const
{
    HV_ASSERT(m_kind, "the record of a window that holds none");
    HV_ASSERT(m_kind->type == type, "a window's record taken as another record type");
    return place();
}

void NativeApp::clear()
{
    if (!m_kind)
        return;
    void* at = place();
    m_kind->destroy(at);
    // The record must be destroyed before its room is freed, and m_kind is still needed here for
    // the size and alignment.
    if (held(m_tag) == Held::owned)
        release(*m_kind, at);
    m_kind = nullptr;
}

NativeApp::NativeApp(const NativeApp& other)
{
    if (other.empty())
        return;
    // Copying through build reuses its choice of room and its cleanup when the record's copy
    // constructor throws.
    auto copy = [](void* at, void* context) {
        auto& source = *static_cast<const NativeApp*>(context);
        source.m_kind->copy(source.place(), at);
    };
    *this = build(other.m_tag, *other.m_kind, copy, const_cast<NativeApp*>(&other));
}

NativeApp::NativeApp(NativeApp&& other) noexcept { take(other); }

NativeApp& NativeApp::operator=(const NativeApp& other)
{
    // The copy is finished in a temporary before this value is touched, so a copy that throws
    // leaves the old record in place.
    if (this != &other)
        *this = NativeApp(other);
    return *this;
}

NativeApp& NativeApp::operator=(NativeApp&& other) noexcept
{
    // Without this check, self-assignment would clear the record and then take from an empty
    // value.
    if (this != &other) {
        clear();
        take(other);
    }
    return *this;
}

NativeApp::~NativeApp() { clear(); }

void NativeApp::write(json::Writer& out, std::string_view tag_key, std::string_view tag_value) const
{
    out.begin_object();
    out.key(tag_key);
    out.string(tag_value);
    write_members(out);
    out.end_object();
}

// Writes into an object the caller has already begun and must end, so the record's fields sit
// beside "app" and not in a nested object.
void NativeApp::write_members(json::Writer& out) const
{
    HV_ASSERT(m_kind, "writing a window that holds no application");
    out.plain_key("app");
    out.string(tag_text(m_tag));
    m_kind->write_fields(out, place());
}

void NativeApp::add_members(std::vector<json::Member>& members) const
{
    HV_ASSERT(m_kind, "writing a window that holds no application");
    members.push_back(json::Member { "app", json::Value(tag_text(m_tag)) });
    m_kind->add_members(members, place());
}

void json_read_content(json::ValueReader content, NativeApp& app)
{
    auto read = NativeApp::read(*content);
    if (!read)
        json::fail(std::move(read.error()));
    // Reached after a successful read, so a failed one leaves app as it was.
    app = std::move(*read);
}

// Digests the JSON that write produces, so a change to the tag pair, the field order or the number
// format changes the digest too.
void NativeApp::write_digest(Digest& digest, std::string_view tag_key, std::string_view tag_value) const
{
    protocol::DigestSink sink(digest);
    json::Writer out(sink);
    write(out, tag_key, tag_value);
    out.flush();
}

bool operator==(const NativeApp& a, const NativeApp& b)
{
    if (a.empty() || b.empty())
        return a.empty() == b.empty();
    // The tag and member are compared first because equal casts both addresses to the same record
    // type.
    return a.m_tag == b.m_tag && a.m_kind == b.m_kind && a.m_kind->equal(a.place(), b.place());
}

} // namespace hv::applications
