// An owning pointer that copies its value deeply: the owned parts of curves
// and surfaces (a B-spline record, a traced curve, a pipe's nested surface)
// live in their own allocation and are duplicated with their owner.
#pragma once

#include <memory>
#include <utility>

namespace hv::cad::brep::geom {

template <class T>
class Box {
public:
    Box(T value) : m_value(std::make_unique<T>(std::move(value))) {}
    Box(const Box& other) : m_value(std::make_unique<T>(*other.m_value)) {}
    Box(Box&&) noexcept = default;
    Box& operator=(const Box& other)
    {
        if (this != &other)
            m_value = std::make_unique<T>(*other.m_value);
        return *this;
    }
    Box& operator=(Box&&) noexcept = default;
    ~Box() = default;

    T& operator*() { return *m_value; }
    const T& operator*() const { return *m_value; }
    T* operator->() { return m_value.get(); }
    const T* operator->() const { return m_value.get(); }

private:
    std::unique_ptr<T> m_value;
};

} // namespace hv::cad::brep::geom
