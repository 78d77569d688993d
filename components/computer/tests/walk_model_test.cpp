// The one-walk permission checks and multi-step changes against the step-by-step
// rules they stand for: every ancestor looked up again from the root, every entry of
// a copy or removal by its full path. Seeded random trees of directories, files and
// symbolic links (relative, absolute, dangling, looping) with random modes, owners and
// sticky bits, on both case rules; each operation is run by the file system and by the
// model on copies of one tree, for three users, and must give the same failure (kind
// and path) and leave the same tree.
#include <gtest/gtest.h>

#include <random>

#include "access.hpp"
#include "hv/computer/vfs.hpp"
#include "hv/json/codec.hpp"

namespace hv::computer {
namespace {

namespace model {

// Path resolution as specified: links restart the walk from the root along the
// target; with a searcher, every directory left (but the root) must grant search.
VfsResult<std::uint64_t> resolve(const Vfs& vfs, std::string_view path, bool follow, std::uint32_t depth,
    std::string_view searcher = {})
{
    // A link cycle ends here: depth counts restarts, so max_symlink_hops links may be followed and
    // the next one fails.
    if (depth > max_symlink_hops)
        return std::unexpected(VfsError::too_many_symlinks());
    auto normalized = normalize_path("/", path);
    auto components = path_components(normalized);
    std::uint64_t current = 1;
    std::string walked = "/";
    for (std::size_t i = 0; i < components.size(); ++i) {
        // Tested when a name is about to be looked up inside current, so the mode of the final
        // entry is not asked.
        if (!searcher.empty() && current != 1) {
            const Inode& directory = vfs.inode(current);
            if (directory.kind.is_directory() && !(triad(directory, searcher) & 1))
                return std::unexpected(VfsError::permission_denied(walked));
        }
        auto found = vfs.child(current, components[i]);
        if (!found)
            return std::unexpected(found.error());
        bool last = i + 1 == components.size();
        if (auto* link = vfs.inode(*found).kind.if_symlink(); link && (follow || !last)) {
            // walked still names the directory holding the link, so a relative target starts
            // there: /r/l with target ../b goes on at /b. The components not yet walked are
            // appended to it.
            std::string next = normalize_path(walked, link->target);
            for (std::size_t k = i + 1; k < components.size(); ++k)
                next = join_path(next, components[k]);
            // The searcher goes along, so directories on the target's path are tested too.
            return resolve(vfs, next, follow, depth + 1, searcher);
        }
        current = *found;
        walked = join_path(walked, components[i]);
    }
    return current;
}

// Works in two passes. The loop resolves each proper ancestor as spelled and asks it for search
// permission; resolve with a searcher then walks again, which also tests directories entered only
// through link targets. The order decides which path a refusal names, and the test compares that
// path.
VfsResult<void> check_access(const Vfs& vfs, std::string_view path, std::string_view user, unsigned wanted)
{
    // Root passes before any lookup, so even a missing path succeeds here and callers must still
    // look up the entry.
    if (user == root_user)
        return {};
    auto normalized = normalize_path("/", path);
    auto components = path_components(normalized);
    std::string walked = "/";
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        walked = join_path(walked, components[i]);
        auto found = resolve(vfs, walked, true, 0);
        if (!found)
            return std::unexpected(found.error());
        if (!(triad(vfs.inode(*found), user) & 1))
            return std::unexpected(VfsError::permission_denied(walked));
    }
    auto found = resolve(vfs, path, true, 0, user);
    if (!found)
        return std::unexpected(found.error());
    // All wanted bits must be granted: 5 (read and search) against a triad of 4 leaves 4 and is
    // refused.
    if ((triad(vfs.inode(*found), user) & wanted) != wanted)
        return std::unexpected(VfsError::permission_denied(std::string(path)));
    return {};
}

// Changing a name needs write and search (2 + 1) on the directory that holds it; the entry itself
// is not looked at.
VfsResult<void> check_parent_write(const Vfs& vfs, std::string_view path, std::string_view user)
{
    return check_access(vfs, path_directory(normalize_path("/", path)), user, 3);
}

// Goes down one component at a time, and directories made before a failure stay, so partial
// changes are part of the expected result.
VfsResult<void> mkdir_all_as(Vfs& vfs, std::string_view path, std::string_view user, std::uint64_t now)
{
    std::string current = "/";
    auto normalized = normalize_path("/", path);
    for (auto component : path_components(normalized)) {
        current = join_path(current, component);
        if (auto found = resolve(vfs, current, true, 0)) {
            // Permission is asked before the kind, so a file without the search bit is reported as
            // denied and not as a non-directory.
            if (auto checked = check_access(vfs, current, user, 1); !checked)
                return checked;
            if (!vfs.inode(*found).kind.is_directory())
                return std::unexpected(VfsError::not_a_directory(current));
            continue;
        }
        if (auto checked = check_parent_write(vfs, current, user); !checked)
            return checked;
        if (auto made = vfs.insert_with_mode(current, NodeKind::directory(), user, now); !made)
            return std::unexpected(made.error());
    }
    return {};
}

// Write permission on an existing file, else on the directory a chain of final links
// leads to.
VfsResult<void> write_as(Vfs& vfs, std::string_view path, const Bytes& data, std::string_view user, std::uint64_t now)
{
    if (resolve(vfs, path, true, 0)) {
        if (auto checked = check_access(vfs, path, user, 2); !checked)
            return checked;
    } else {
        // Follows the final links by hand to the name that would be created. With /r/l pointing to
        // missing, destination becomes /r/missing, and /r is asked for write permission.
        std::string destination = normalize_path("/", path);
        for (std::uint32_t hops = 0;; ++hops) {
            // A chain that never ends falls back to the path as given, so the check below still
            // has a definite directory.
            if (hops > max_symlink_hops) {
                destination = normalize_path("/", path);
                break;
            }
            auto found = resolve(vfs, destination, false, 0);
            if (!found)
                break;
            auto* link = vfs.inode(*found).kind.if_symlink();
            if (!link)
                break;
            destination = normalize_path(path_directory(destination), link->target);
        }
        if (auto checked = check_parent_write(vfs, destination, user); !checked)
            return checked;
    }
    return vfs.write_inner(path, data, user, now);
}

VfsResult<void> copy_as(Vfs& vfs, std::string_view from, std::string_view to, std::string_view user, std::uint64_t now)
{
    auto source = normalize_path("/", from);
    auto destination = normalize_path("/", to);
    if (resolve(vfs, destination, true, 0))
        return std::unexpected(VfsError::already_exists(destination));
    // Root becomes an empty stem so that stem + "/" is "/" and not "//". The added slash also
    // keeps /r/ab from counting as inside /r/a.
    std::string stem = source == "/" ? std::string() : source;
    if (source == destination || destination.starts_with(stem + "/"))
        return std::unexpected(VfsError::invalid_path(destination));
    // A final link is not followed, so a link to a directory takes the file branch at the end,
    // where check_access does follow it.
    auto found = resolve(vfs, source, false, 0);
    if (!found)
        return std::unexpected(found.error());
    if (vfs.inode(*found).kind.is_directory()) {
        // A destination inside the source (reached through a link) is refused first.
        std::uint64_t deepest = 1;
        std::string walked = "/";
        // Finds the deepest existing part of destination. For source /r/a and destination /r/l/x,
        // with /r/l linking to /r/a, the text comparison above finds nothing, but deepest ends as
        // the inode of /r/a.
        for (auto component : path_components(destination)) {
            walked = join_path(walked, component);
            auto at = resolve(vfs, walked, true, 0);
            if (!at)
                break;
            deepest = *at;
        }
        if (vfs.contains_dir(*found, deepest))
            return std::unexpected(VfsError::invalid_path(destination));
        // Made before the source is checked, so an unreadable source directory leaves an empty
        // destination behind. Swapping the two steps would change the tree left by a refusal.
        if (auto made = mkdir_all_as(vfs, destination, user, now); !made)
            return made;
        if (auto checked = check_access(vfs, source, user, 5); !checked)
            return checked;
        auto names = vfs.list(source);
        for (auto& name : *names) {
            // Each entry repeats all the checks by its full path; the first refusal ends the copy
            // and keeps the entries already copied.
            if (auto copied = copy_as(vfs, stem + "/" + name, destination + "/" + name, user, now); !copied)
                return copied;
        }
        return {};
    }
    if (auto checked = check_access(vfs, source, user, 4); !checked)
        return checked;
    auto contents = vfs.read(source);
    if (!contents)
        return std::unexpected(contents.error());
    return write_as(vfs, destination, *contents, user, now);
}

VfsResult<void> remove_as(Vfs& vfs, std::string_view path, std::string_view user)
{
    if (auto checked = check_parent_write(vfs, path, user); !checked)
        return checked;
    auto directory = resolve(vfs, path_directory(normalize_path("/", path)), true, 0);
    if (!directory)
        return std::unexpected(directory.error());
    auto entry = resolve(vfs, path, false, 0);
    if (!entry)
        return std::unexpected(entry.error());
    const Inode& holder = vfs.inode(*directory);
    // In a sticky directory (01000) only root, the directory's owner or the entry's owner may
    // remove. This follows both lookups, so a missing entry gives its lookup error, and for a link
    // the link's own owner counts.
    if ((holder.mode & 01000) && user != root_user && user != holder.owner && user != vfs.inode(*entry).owner)
        return std::unexpected(VfsError::permission_denied(std::string(path)));
    return vfs.remove(path, false);
}

// Removes children before their directory; the first refusal stops the work without restoring what
// is gone. A link to a directory is removed, not entered. Even an empty directory needs read and
// search permission.
VfsResult<void> remove_tree_as(Vfs& vfs, const std::string& path, std::string_view user)
{
    auto found = resolve(vfs, path, false, 0);
    if (!found)
        return std::unexpected(found.error());
    if (vfs.inode(*found).kind.is_directory() && path != "/") {
        if (auto checked = check_access(vfs, path, user, 5); !checked)
            return checked;
        auto names = vfs.list(path);
        for (const auto& name : *names) {
            if (auto removed = remove_tree_as(vfs, join_path(path, name), user); !removed)
                return removed;
        }
    }
    return remove_as(vfs, path, user);
}

} // namespace model

// A random tree below /r: directories, files and links of random modes and owners.
struct Forest {
    // Must stay declared before vfs: members are initialised in declaration order, and the
    // initialiser of vfs draws from it.
    std::mt19937_64 random;
    Vfs vfs;

    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) { return items[random() % N]; }

    std::string random_path(int max_depth)
    {
        // b and B differ only in case, so the case rule matters for them. The last component is
        // drawn from the first six names, which keeps ".." and "." out of the final place.
        static constexpr const char* names[] = { "a", "b", "B", "c", "l", "m", "..", "." };
        std::string path = random() % 4 ? "/r" : "";
        int depth = 1 + static_cast<int>(random() % max_depth);
        for (int i = 0; i < depth; ++i)
            path += std::string("/") + names[random() % (i + 1 < depth ? 8 : 6)];
        return path.empty() ? "/" : path;
    }

    explicit Forest(std::uint64_t seed)
        : random(seed)
        , vfs(Vfs::create(random() % 3 != 0))
    {
        static constexpr std::uint16_t modes[] = { 0755, 0700, 0711, 0644, 0600, 0, 0333, 01777, 0500, 0300, 0555, 0777, 0311 };
        static constexpr const char* owners[] = { "ana", "bob", "root" };
        static constexpr const char* groups[] = { "ana", "bob", "users", "root" };
        // At /r/l the targets l and /r/l point back to the link itself and run into the hop limit;
        // missing is a name random_path does not draw.
        static constexpr const char* targets[] = { "a", "../b", "/r/a", "/r/B/c", "l", "/r/l", "..", "/", "missing", "m/../c" };
        (void)vfs.mkdir_all("/r", "ana", 0);
        for (int i = 0; i < 28; ++i) {
            auto path = random_path(4);
            switch (random() % 4) {
            case 0:
            case 1: (void)vfs.mkdir_all(path, pick(owners), 0); break;
            case 2: (void)vfs.write_inner(path, to_bytes("x"), pick(owners), 0); break;
            default: (void)vfs.insert_with_mode(path, NodeKind::symlink(pick(targets)), pick(owners), 0);
            }
        }
        vfs.nodes.for_each([&](std::uint64_t id, const Inode&) {
            if (id == 1)
                return;
            Inode& node = *vfs.nodes.find_mut(id);
            // Four in five entries get 0755, so walks often get past the first directories and
            // reach deeper checks.
            node.mode = random() % 5 ? 0755 : pick(modes);
            node.owner = pick(owners);
            node.group = pick(groups);
        });
        // 0177 masks the owner's search bit and 0277 the owner's write bit, so a directory just
        // made can refuse its maker the next step and stop mkdir_all_as halfway.
        static constexpr std::uint16_t umasks[] = { 022, 022, 0, 077, 0177, 0277 };
        vfs.umask = pick(umasks);
    }
};

std::string state(const Vfs& vfs) { return json::to_text(vfs); }

// Drops the value, so results of different types compare by success or error alone.
template <typename T>
VfsResult<void> outcome(const VfsResult<T>& result)
{
    if (!result)
        return std::unexpected(result.error());
    return {};
}

TEST(WalkModel, ChecksAndChangesMatchTheStepByStepRules)
{
    static constexpr const char* users[] = { "ana", "bob", "root" };
    int failures_seen = 0;
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        Forest forest(seed);
        const Vfs& tree = forest.vfs;
        for (int round = 0; round < 12; ++round) {
            std::string path = forest.random_path(6);
            std::string other = forest.random_path(4);
            const char* user = users[forest.random() % 3];
            SCOPED_TRACE(testing::Message() << "seed " << seed << " round " << round << " user " << user << " path " << path
                                            << " other " << other);
            bool follow = forest.random() % 2;
            EXPECT_EQ(outcome(tree.lookup(path, follow)), outcome(model::resolve(tree, path, follow, 0)));
            unsigned wanted = forest.random() % 8;
            auto checked = tree.check_access(path, user, wanted & 4, wanted & 2, wanted & 1);
            EXPECT_EQ(checked, model::check_access(tree, path, user, wanted));
            failures_seen += !checked;

            // Both sides start from fresh copies, so tree stays as built and each operation in a
            // round sees the same start. The states are compared after failures too, which catches
            // differing partial changes.
            auto compare = [&](auto&& ours, auto&& theirs) {
                Vfs mine = tree;
                Vfs reference = tree;
                EXPECT_EQ(ours(mine), theirs(reference));
                EXPECT_EQ(state(mine), state(reference));
                EXPECT_TRUE(mine.validate());
            };
            compare([&](Vfs& v) { return v.mkdir_all_as(path, user, 5); },
                [&](Vfs& v) { return model::mkdir_all_as(v, path, user, 5); });
            compare([&](Vfs& v) { return v.write_as(path, to_bytes("new"), user, 5); },
                [&](Vfs& v) { return model::write_as(v, path, to_bytes("new"), user, 5); });
            compare([&](Vfs& v) { return v.copy_as(other, path, user, 5); },
                [&](Vfs& v) { return model::copy_as(v, other, path, user, 5); });
            // The model compares this path with "/" and joins child names onto it, so it needs the
            // normalized form.
            std::string top = normalize_path("/", other);
            compare([&](Vfs& v) { return v.remove_tree_as(top, user); },
                [&](Vfs& v) { return model::remove_tree_as(v, top, user); });
        }
    }
    // Of 400 * 12 = 4800 access checks more than 500 must fail; root, about a third of the draws,
    // adds none by the model's rules.
    EXPECT_GT(failures_seen, 500) << "the trees refuse often enough to compare refusals";
}

} // namespace
} // namespace hv::computer
