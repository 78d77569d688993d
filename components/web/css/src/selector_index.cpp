#include "hv/web/css/selector_index.hpp"

#include "hv/base/ascii.hpp"

namespace hv::web::css {

BucketKey bucket_key(const ComplexSelector& selector)
{
    const CompoundSelector& subject = selector.compounds.back();
    auto first = [&]<typename S>() -> const S* {
        for (const SimpleSelector& simple : subject.simples)
            if (const auto* s = std::get_if<S>(&simple.value))
                return s;
        return nullptr;
    };

    // 1-3. The subject's own id, class or type.
    if (const auto* id = first.operator()<SimpleSelector::Id>())
        return { BucketKey::Kind::Id, id->name };
    if (const auto* cls = first.operator()<SimpleSelector::Class>())
        return { BucketKey::Kind::Class, cls->name };
    if (const auto* type = first.operator()<SimpleSelector::Type>())
        return { BucketKey::Kind::Tag, ascii::to_lower(type->name) };

    // 4. A class required of an ancestor: leftwards from the subject, sibling-joined
    // compounds are passed over until a descendant or child combinator is met; from
    // there on every compound over such a combinator is read, up to the first sibling
    // combinator.
    bool reading = false;
    for (std::size_t i = selector.combinators.size(); i-- > 0;) {
        Combinator c = selector.combinators[i];
        bool sibling = c == Combinator::NextSibling || c == Combinator::SubsequentSibling;
        if (sibling) {
            if (reading)
                break;
            continue;
        }
        reading = true;
        for (const SimpleSelector& simple : selector.compounds[i].simples)
            if (const auto* cls = std::get_if<SimpleSelector::Class>(&simple.value))
                return { BucketKey::Kind::AncestorClass, cls->name };
    }

    // 5. Nothing to key on.
    return { BucketKey::Kind::Universal, {} };
}

} // namespace hv::web::css
