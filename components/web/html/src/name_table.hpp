// A fixed set of short names with a value each, looked up by hashing: one hash and
// one comparison per lookup in the usual case. Built once from a list of rows.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace hv::web::html {

template <typename Value>
class NameTable {
public:
    explicit NameTable(std::initializer_list<std::pair<Value, std::initializer_list<std::string_view>>> rows)
    {
        std::vector<std::pair<std::string_view, Value>> entries;
        for (const auto& [value, names] : rows) {
            for (std::string_view name : names)
                entries.emplace_back(name, value);
        }
        build(entries);
    }
    explicit NameTable(const std::vector<std::pair<std::string_view, Value>>& entries) { build(entries); }

    // The value of the name, or `otherwise`.
    Value find(std::string_view name, Value otherwise) const
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = hash(name) & mask;; at = (at + 1) & mask) {
            const Slot& slot = m_slots[at];
            if (!slot.used)
                return otherwise;
            if (slot.name == name)
                return slot.value;
        }
    }

private:
    struct Slot {
        std::string_view name;
        Value value {};
        bool used = false;
    };

    static std::size_t hash(std::string_view name)
    {
        std::uint32_t h = 2166136261u;
        for (char c : name)
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return h ^ (h >> 15);
    }

    void build(const std::vector<std::pair<std::string_view, Value>>& entries)
    {
        std::size_t size = 16;
        while (size < entries.size() * 4)
            size *= 2;
        m_slots.assign(size, Slot {});
        for (const auto& [name, value] : entries)
            insert(name, value);
    }

    void insert(std::string_view name, Value value)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t at = hash(name) & mask;
        while (m_slots[at].used && m_slots[at].name != name)
            at = (at + 1) & mask;
        m_slots[at] = Slot { name, value, true };
    }

    std::vector<Slot> m_slots;
};

} // namespace hv::web::html
