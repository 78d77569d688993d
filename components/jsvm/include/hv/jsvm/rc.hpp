// Reference counting for engine values: strings, symbols, BigInts and objects are
// shared records counted without atomics, since every value belongs to the one
// thread that runs its interpreter. A record derives from `Counted`; `Rc<T>` is the
// handle. The handle works on a declared-only record type as long as nothing builds
// or reads one, so values can carry objects before the object record is complete.
#pragma once

#include <cstddef>
#include <utility>

#include "hv/jsvm/forward.hpp"

namespace hv::jsvm {

class Counted {
public:
    Counted() = default;
    // A copied record starts with no handles of its own.
    Counted(const Counted&) { }
    Counted& operator=(const Counted&) { return *this; }
    virtual ~Counted() = default;

    std::size_t ref_count() const { return m_refs; }

    friend void retain(const Counted* record) { ++record->m_refs; }
    friend void release(const Counted* record)
    {
        if (--record->m_refs == 0)
            delete record;
    }

private:
    mutable std::size_t m_refs = 0;
};

template<typename T>
class Rc {
public:
    Rc() = default;
    Rc(const Rc& other) : m_record(other.m_record)
    {
        if (m_record)
            retain(m_record);
    }
    Rc(Rc&& other) noexcept : m_record(std::exchange(other.m_record, nullptr)) { }
    Rc& operator=(Rc other) noexcept
    {
        std::swap(m_record, other.m_record);
        return *this;
    }
    ~Rc()
    {
        if (m_record)
            release(m_record);
    }

    // Takes a new record (count 0) or one already held elsewhere.
    static Rc adopt(T* record)
    {
        Rc handle;
        handle.m_record = record;
        retain(record);
        return handle;
    }

    template<typename... Args>
    static Rc make(Args&&... args)
    {
        return adopt(new T(std::forward<Args>(args)...));
    }

    T* get() const { return static_cast<T*>(m_record); }
    T& operator*() const { return *get(); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return m_record != nullptr; }

    // Whether this is the only handle to the record.
    bool unique() const { return m_record && m_record->ref_count() == 1; }
    // Identity: the same record.
    bool same(const Rc& other) const { return m_record == other.m_record; }
    const Counted* record() const { return m_record; }

private:
    Counted* m_record = nullptr;
};

} // namespace hv::jsvm
