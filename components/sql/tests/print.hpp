// A compact text form of syntax trees for the tests: Mul(Concat(a, b), c).
#pragma once

#include <string>

#include "hv/sql/ast.hpp"

namespace sqltest {

std::string show(const hv::sql::Expr& e);
std::string show(const hv::sql::Select& s);
std::string show(const hv::sql::FromItem& f);

} // namespace sqltest
