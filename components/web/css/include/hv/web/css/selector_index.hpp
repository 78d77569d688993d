// A rule index keyed for fast lookup: every complex selector goes to exactly one bucket,
// by the id, class or type its subject carries, else by a class an ancestor compound
// requires, else to the universal list. An element then gathers only the entries of its
// own id, classes and tag, of its ancestors' classes and the universal ones.
//
//   SelectorIndex<RuleData> index;
//   index.add(data, selector, ancestor_requirements(selector));
//   for (std::size_t p : index.by_class["nav"]) ... index.entries[p]
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hv/web/css/selector.hpp"

namespace hv::web::css {

// Where a selector is filed.
struct BucketKey {
    enum class Kind : std::uint8_t { Id, Class, Tag, AncestorClass, Universal };
    Kind kind = Kind::Universal;
    std::string name; // ids and classes as written, tags lower-cased
    friend bool operator==(const BucketKey&, const BucketKey&) = default;
};

// The bucket of a selector: the subject's first id, else its first class, else its
// first type (lower-cased), else the first class of the compounds reached over
// descendant and child combinators (sibling-joined compounds next to the subject are
// passed over), else universal.
BucketKey bucket_key(const ComplexSelector& selector);

template<typename T>
struct IndexEntry {
    T data;
    ComplexSelector selector;
    // The ancestor bits the selector needs (see ancestor_requirements).
    std::uint64_t requirements = 0;
};

template<typename T>
struct SelectorIndex {
    std::vector<IndexEntry<T>> entries;
    std::vector<std::size_t> universal;
    std::map<std::string, std::vector<std::size_t>, std::less<>> by_id;
    std::map<std::string, std::vector<std::size_t>, std::less<>> by_class;
    std::map<std::string, std::vector<std::size_t>, std::less<>> by_tag;
    std::map<std::string, std::vector<std::size_t>, std::less<>> by_ancestor_class;

    // Files the entry under its bucket and appends it.
    void add(T data, ComplexSelector selector, std::uint64_t requirements)
    {
        std::size_t position = entries.size();
        BucketKey key = bucket_key(selector);
        switch (key.kind) {
        case BucketKey::Kind::Id: by_id[key.name].push_back(position); break;
        case BucketKey::Kind::Class: by_class[key.name].push_back(position); break;
        case BucketKey::Kind::Tag: by_tag[key.name].push_back(position); break;
        case BucketKey::Kind::AncestorClass: by_ancestor_class[key.name].push_back(position); break;
        case BucketKey::Kind::Universal: universal.push_back(position); break;
        }
        entries.push_back(IndexEntry<T> { std::move(data), std::move(selector), requirements });
    }
    bool empty() const { return entries.empty(); }
};

} // namespace hv::web::css
