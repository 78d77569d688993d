// The desktop's lists outside any window: notifications, downloads and bookmarks.
#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "hv/applications/desktop_state.hpp"

namespace hv::applications {

namespace {

// Puts `item` first after removing every older item that `same(older, item)` matches,
// keeping at most `bound`.
template <typename T, typename Same>
void push_newest(std::vector<T>& list, T item, std::size_t bound, Same&& same)
{
    std::erase_if(list, [&](const T& older) { return same(older, item); });
    list.insert(list.begin(), std::move(item));
    if (list.size() > bound)
        list.resize(bound);
}

} // namespace

void DesktopState::notify(std::string app, std::string title, std::string body, std::optional<std::string> action)
{
    Notice notice { std::move(app), std::move(title), std::move(body), clock_us, std::move(action), false };
    auto same = [](const Notice& older, const Notice& newer) { return older.app == newer.app && older.title == newer.title; };
    push_newest(notifications, std::move(notice), max_notifications, same);
}

void DesktopState::record_download(std::string name, std::string path, std::string url, std::uint64_t bytes)
{
    Download download { std::move(name), std::move(path), std::move(url), bytes };
    auto same = [](const Download& older, const Download& newer) { return older.path == newer.path; };
    push_newest(downloads, std::move(download), max_downloads, same);
}

std::expected<void, std::string> DesktopState::bookmark(std::string title, std::string url)
{
    // 1. An empty url saves nothing.
    if (url.empty())
        return std::unexpected("an empty page cannot be saved");

    // 2. A known url is renamed where it stands.
    auto known = std::ranges::find(bookmarks, url, &Bookmark::url);
    if (known != bookmarks.end()) {
        known->title = std::move(title);
        return {};
    }

    // 3. A full list takes no more; otherwise the bookmark goes at the end.
    if (bookmarks.size() >= max_bookmarks)
        return std::unexpected(fmt::format("at most {} bookmarks", max_bookmarks));
    bookmarks.push_back(Bookmark { std::move(title), std::move(url) });
    return {};
}

bool DesktopState::bookmarked(std::string_view url) const
{
    return std::ranges::find(bookmarks, url, &Bookmark::url) != bookmarks.end();
}

std::expected<void, std::string> DesktopState::remove_bookmark(std::string_view url)
{
    if (std::erase_if(bookmarks, [&](const Bookmark& bookmark) { return bookmark.url == url; }) == 0)
        return std::unexpected("no such bookmark");
    return {};
}

} // namespace hv::applications
