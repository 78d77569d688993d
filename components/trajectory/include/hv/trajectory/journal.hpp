// Journal<T>: an append-only list of values chained by hashes. Each entry holds its
// position, the hash of the entry before it (empty for the first) and its own hash,
// the SHA-256 of the compact JSON array [index, previous_hash, value]; changing any
// value breaks the chain at that entry, which `check` finds.
//
// JSON: Journal {"entries":[...]}, Entry {"index","previous_hash","hash","value"}, all
// members required ("struct Journal", "struct Entry" in messages).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hv/json/codec.hpp"
#include "hv/json/error.hpp"
#include "hv/json/record.hpp"
#include "hv/json/sequences.hpp"
#include "hv/json/writer.hpp"

namespace hv::trajectory {

// The lowercase hexadecimal SHA-256 of a compact JSON text.
std::string hash_text(std::string_view json_text);

// The lowercase hexadecimal SHA-256 of the value's compact JSON text.
template <typename T>
std::string stable_hash(const T& value)
{
    return hash_text(json::to_text(value));
}

// The hash of one entry: SHA-256 of "[index,previous_hash,value]" written compactly.
template <typename T>
std::string entry_hash(std::uint64_t index, std::string_view previous_hash, const T& value)
{
    json::Writer writer;
    writer.begin_array();
    writer.number(index);
    writer.string(previous_hash);
    json_write(writer, value);
    writer.end_array();
    return hash_text(writer.take());
}

template <typename T>
struct Entry {
    std::uint64_t index = 0;
    std::string previous_hash;
    std::string hash;
    T value {};
};

template <typename T>
struct Journal {
    std::vector<Entry<T>> entries;

    // Appends the value as the next entry, chained to the last one.
    void append(T value)
    {
        Entry<T> entry;
        entry.index = entries.size();
        entry.previous_hash = entries.empty() ? std::string() : entries.back().hash;
        entry.hash = entry_hash(entry.index, entry.previous_hash, value);
        entry.value = std::move(value);
        entries.push_back(std::move(entry));
    }

    // The position of the first entry that breaks the chain (wrong index, previous
    // hash or own hash), or nothing when the whole journal holds together.
    std::optional<std::size_t> first_break() const
    {
        std::string_view previous;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& entry = entries[i];
            if (entry.index != i || entry.previous_hash != previous
                || entry.hash != entry_hash(entry.index, entry.previous_hash, entry.value))
                return i;
            previous = entry.hash;
        }
        return std::nullopt;
    }
};

HV_JSON_TEMPLATE_RECORD(typename T, Entry<T>, "Entry",
    HV_FIELD(index),
    HV_FIELD(previous_hash),
    HV_FIELD(hash),
    HV_FIELD(value))

HV_JSON_TEMPLATE_RECORD(typename T, Journal<T>, "Journal",
    HV_FIELD(entries))

} // namespace hv::trajectory
