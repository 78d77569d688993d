// A visitor made of lambdas, one per variant alternative.
#pragma once

namespace hv::cad::brep::geom {

template <class... F>
struct Overload : F... {
    using F::operator()...;
};

} // namespace hv::cad::brep::geom
