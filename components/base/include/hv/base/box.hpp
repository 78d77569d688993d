// Box<T>: an owning pointer with value semantics, for recursive records (syntax trees,
// curves and surfaces holding nested ones). Copying a box copies the pointee, so two
// copies never share a node; equality compares the pointees.
#pragma once

#include <memory>
#include <utility>

namespace hv {

template <typename T>
class Box {
public:
    Box(T value) : m_ptr(std::make_unique<T>(std::move(value))) { }
    // A default value made in place on the heap (no temporary on the stack).
    static Box make()
    {
        Box box;
        box.m_ptr = std::make_unique<T>();
        return box;
    }
    Box(const Box& other) : m_ptr(other.m_ptr ? std::make_unique<T>(*other.m_ptr) : nullptr) { }
    Box(Box&&) noexcept = default;
    Box& operator=(const Box& other)
    {
        if (this != &other)
            m_ptr = other.m_ptr ? std::make_unique<T>(*other.m_ptr) : nullptr;
        return *this;
    }
    Box& operator=(Box&&) noexcept = default;
    ~Box() = default;

    T& operator*() { return *m_ptr; }
    const T& operator*() const { return *m_ptr; }
    T* operator->() { return m_ptr.get(); }
    const T* operator->() const { return m_ptr.get(); }
    const T* get() const { return m_ptr.get(); }

    friend bool operator==(const Box& a, const Box& b)
    {
        if (!a.m_ptr || !b.m_ptr)
            return a.m_ptr == b.m_ptr;
        return *a.m_ptr == *b.m_ptr;
    }

private:
    Box() = default;
    std::unique_ptr<T> m_ptr;
};

} // namespace hv
