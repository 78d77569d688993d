// Shared<T>: a value held behind a shared pointer and copied on its first change.
// Copies of the holder share the value; `make_mut` gives the holder its own copy
// when another one still shares it. Equality compares the values.
#pragma once

#include <memory>
#include <utility>

namespace hv {

template <typename T>
class Shared {
public:
    Shared() : m_value(std::make_shared<const T>()) { }
    explicit Shared(T value) : m_value(std::make_shared<const T>(std::move(value))) { }

    const T& operator*() const { return *m_value; }
    const T* operator->() const { return m_value.get(); }

    // The value for changing, this holder's own (copied first when shared). Values
    // are created non-const, so writing through an unshared one is sound.
    T& make_mut()
    {
        if (m_value.use_count() > 1)
            m_value = std::make_shared<const T>(*m_value);
        return const_cast<T&>(*m_value);
    }

    bool shares_with(const Shared& other) const { return m_value == other.m_value; }

    friend bool operator==(const Shared& a, const Shared& b) { return a.m_value == b.m_value || *a.m_value == *b.m_value; }

private:
    std::shared_ptr<const T> m_value;
};

} // namespace hv
