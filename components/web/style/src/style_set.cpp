/*
 * Stores computed styles per node: element styles sit in a vector indexed by node id that grows on
 * demand, while pseudo-element styles sit in maps keyed by the same id. An empty slot and an id
 * past the end both mean "not styled", which is how the restyle code reads them.
 * Unsupported-feature reports are kept once each, in the order first seen.
 */
#include "hv/web/style/style_set.hpp"

#include <algorithm>

namespace hv::web::style {

// Hands back the style the slot held before, so a caller can compare old with new; the result is
// empty for a node that had none.
SharedStyle StyleSet::set(dom::NodeId node, SharedStyle style)
{
    // Setting node 7 in a set of 3 slots grows it to 8 and leaves slots 3 to 6 empty. The cast
    // comes before the addition so that the sum is made in size_t and the highest id cannot wrap
    // to 0.
    if (styles.size() <= node)
        styles.resize(static_cast<std::size_t>(node) + 1);
    return std::exchange(styles[node], std::move(style));
}

// Replaces an earlier entry without returning it. The entry stays in the map until clear() erases
// it, even if the style given is empty.
void StyleSet::set_placeholder(dom::NodeId node, SharedStyle style) { placeholder[node] = std::move(style); }

// Scans the whole list on each call, which suits single reports; record_reports builds a key set
// once for a batch.
void StyleSet::record_unsupported(Unsupported report)
{
    if (std::find(unsupported.begin(), unsupported.end(), report) == unsupported.end())
        unsupported.push_back(std::move(report));
}

// Leaves the node as if it had never been styled. restyle() calls this for each node of a subtree
// that has left the tree, so that no old style survives if the subtree is inserted again. The
// vector keeps its length, since positions are node ids.
void StyleSet::clear(dom::NodeId node)
{
    // A node inserted and removed again before any styling can have an id past the end.
    if (node < styles.size())
        styles[node].reset();
    // Erasing an absent key does nothing, so no lookup is needed. A pseudo-element map left out of
    // this list would keep its entry after the node is cleared.
    for (auto* pseudo : { &before, &after, &marker, &placeholder })
        pseudo->erase(node);
}

} // namespace hv::web::style
