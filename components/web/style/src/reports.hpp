// Keeping each distinct report once in a list, in time linear in the reports added (a
// hostile page may hold any number of distinct unsupported declarations).
#pragma once

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "hv/web/unsupported.hpp"

namespace hv::web::style {

// The reports of a list, for finding duplicates.
class ReportKeys {
public:
    explicit ReportKeys(const std::vector<Unsupported>& list)
    {
        for (const Unsupported& r : list)
            m_keys.emplace(r.kind, r.name, r.detail);
    }
    // Whether the report is new; it is remembered.
    bool add(const Unsupported& r) { return m_keys.emplace(r.kind, r.name, r.detail).second; }

private:
    std::set<std::tuple<UnsupportedKind, std::string, std::string>> m_keys;
};

// Appends the reports that the list does not hold yet, in order.
inline void record_reports(std::vector<Unsupported>& list, std::vector<Unsupported> reports)
{
    ReportKeys keys(list);
    for (Unsupported& r : reports)
        if (keys.add(r))
            list.push_back(std::move(r));
}

} // namespace hv::web::style
