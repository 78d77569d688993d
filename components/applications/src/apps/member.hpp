// A member of the NativeApp union: the operations of one application state record,
// made once per record type by member_kind<R>() in the .cpp that declares the record's
// JSON form, and named by the application's row of native_apps.def.
#pragma once

#include <new>
#include <string_view>
#include <utility>

#include "hv/applications/native_app.hpp"
#include "hv/json/record.hpp"

namespace hv::applications {

struct MemberKind {
    std::string_view record; // the record type's name
    const void* type;        // record_type_key of the record type
    std::size_t size;
    std::size_t alignment;
    // Reads the record from the rest of a window's buffered content and constructs it
    // at `at`; a failure throws json::Error before anything is constructed.
    void (*read)(json::ValueReader rest, void* at);
    void (*write_fields)(json::Writer& out, const void* record);
    void (*add_members)(std::vector<json::Member>& members, const void* record);
    void (*copy)(const void* from, void* at);
    void (*move)(void* from, void* at);
    void (*destroy)(void* record);
    bool (*equal)(const void* a, const void* b);
};

template <typename R>
struct MemberOps {
    static const R& of(const void* record) { return *static_cast<const R*>(record); }

    static void read(json::ValueReader rest, void* at)
    {
        R record {};
        json::Codec<R>::read(rest, record);
        ::new (at) R(std::move(record));
    }
    static void write_fields(json::Writer& out, const void* record)
    {
        json::write_fields(out, of(record), hv_json_record_of(static_cast<const R*>(nullptr)));
    }
    static void add_members(std::vector<json::Member>& members, const void* record)
    {
        json::add_field_members(members, of(record), hv_json_record_of(static_cast<const R*>(nullptr)));
    }
    static void copy(const void* from, void* at) { ::new (at) R(of(from)); }
    static void move(void* from, void* at) { ::new (at) R(std::move(*static_cast<R*>(from))); }
    static void destroy(void* record) { static_cast<R*>(record)->~R(); }
    static bool equal(const void* a, const void* b) { return of(a) == of(b); }
};

// The member of record type R, declared on the record layer (HV_JSON_RECORD) in the
// same .cpp, which must be where this is called.
template <typename R>
MemberKind member_kind()
{
    return MemberKind {
        hv_json_record_of(static_cast<const R*>(nullptr)).form.name,
        &record_type_key<R>,
        sizeof(R),
        alignof(R),
        &MemberOps<R>::read,
        &MemberOps<R>::write_fields,
        &MemberOps<R>::add_members,
        &MemberOps<R>::copy,
        &MemberOps<R>::move,
        &MemberOps<R>::destroy,
        &MemberOps<R>::equal,
    };
}

// The member of a tag: its row's in native_apps.def, or a stand-in's; null while the
// application does not exist in this world.
const MemberKind* member_of(AppTag tag);

// Lends a tag whose application does not exist yet the member `kind` while the guard
// lives, so that tests try the union with a stand-in record before any application
// exists. `kind` must outlive every value built with it; one guard per tag at a time.
class StandInMember {
public:
    StandInMember(AppTag tag, const MemberKind& kind);
    ~StandInMember();
    StandInMember(const StandInMember&) = delete;
    StandInMember& operator=(const StandInMember&) = delete;

private:
    AppTag m_tag;
};

} // namespace hv::applications
