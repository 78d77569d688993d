// Page refresh after every step: pages with script work due run it, and a page whose
// refresh directive has come due is loaded again in place, keeping what the agent typed,
// the focus and the scroll offsets. Nothing here fails: problems become kernel events.
#include "hv/environment/environment.hpp"

#include <algorithm>
#include <limits>

#include "hv/environment/actor_errors.hpp"
#include "page_scripts.hpp"

namespace hv::environment {

namespace {

constexpr std::string_view refresh_header = "x-halvane-refresh";

// The current entry of the active tab, when it has a refresh directive.
browser::HistoryEntry* refreshing_entry(browser::BrowserState& browser)
{
    auto& tab = browser.active_tab();
    if (tab.position >= tab.history.size() || !tab.history[tab.position].refresh)
        return nullptr;
    return &tab.history[tab.position];
}

// Whether a refresh directive asks for a reload at `now`: never armed yet, or its delay
// (in milliseconds, the sums saturating) has passed since it was.
bool refresh_due(const browser::Refresh& refresh, std::uint64_t now)
{
    if (!refresh.fetched)
        return true;
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t delay = refresh.after_ms > largest / 1000 ? largest : refresh.after_ms * 1000;
    std::uint64_t at = *refresh.fetched > largest - delay ? largest : *refresh.fetched + delay;
    return now >= at;
}

// Whether a browser has work at `now`: a tab with script work due, or a refresh of its
// active tab that has come due.
bool has_due_work(const browser::BrowserState& browser, std::uint64_t now)
{
    for (std::size_t tab = 0; tab < browser.tabs.size(); ++tab) {
        if (page_scripts::due(browser, tab, now))
            return true;
    }
    const auto* entry = browser.current_entry();
    return entry && entry->refresh && refresh_due(*entry->refresh, now);
}

// Reloads the active tab's page for its refresh directive, or arms a directive that is
// not armed yet. The typed values of fields the new page still has, the focus on such a
// field and the scroll offsets carry over. A failed request's message joins `failures`.
void refresh_active_tab(browser::BrowserState& browser, std::uint64_t now, const browser::Fetch& fetch,
    std::vector<std::string>& failures)
{
    auto* entry = refreshing_entry(browser);
    if (!entry)
        return;

    // An unarmed directive starts its delay now.
    if (!entry->refresh->fetched) {
        entry->refresh->fetched = now;
        return;
    }
    if (!refresh_due(*entry->refresh, now))
        return;

    // 1. What the agent left on the page.
    auto& tab = browser.active_tab();
    auto fields = tab.fields;
    auto focused = tab.focused;
    auto scroll_y = tab.scroll_y;
    auto scroll_x = tab.scroll_x;

    // 2. The page again, in place of the current entry, its images from the cache.
    protocol::HttpRequest request = protocol::HttpRequest::get(entry->refresh->url);
    request.headers.emplace(std::string(refresh_header), std::string("1"));
    auto loaded = browser.request_with(std::move(request), fetch, browser::LoadOptions { .replace = true });

    // 3. What the agent left, where the new page still has it.
    auto& now_tab = browser.active_tab();
    for (auto& [id, value] : fields) {
        if (auto field = now_tab.fields.find(id); field != now_tab.fields.end())
            field->second = std::move(value);
    }
    now_tab.focused = focused && now_tab.fields.contains(*focused) ? focused : std::nullopt;
    now_tab.scroll_y = scroll_y;
    now_tab.scroll_x = std::move(scroll_x);

    // 4. The next delay starts now, whether or not the load went through.
    if (auto* reloaded = refreshing_entry(browser))
        reloaded->refresh->fetched = now;
    if (!loaded)
        failures.push_back(std::move(loaded.error().message));
}

} // namespace

void Environment::refresh_pages(std::string_view session_id, std::string_view machine_id, std::string_view actor)
{
    std::uint64_t now = m_kernel.tick();

    // 1. Nothing is primed or copied unless some browser has work due.
    {
        auto found = session(session_id);
        if (!found)
            return;
        const auto& machines = (*found)->machines;
        auto machine = machines.find(std::string(machine_id));
        if (machine == machines.end())
            return;
        const auto& parked = machine->second.browser_windows;
        bool work = has_due_work(machine->second.browser, now)
            || std::ranges::any_of(parked, [&](const auto& entry) { return has_due_work(entry.second, now); });
        if (!work)
            return;
    }

    // 2. The browsers primed; the machine session for change.
    prime_browsers(session_id, machine_id);
    auto machine = machine_mut(session_id, machine_id);
    if (!machine)
        return;

    // 3. Each browser, the live one first: its clock, its scripts, its refresh.
    auto fetch = browser_fetch(machine_id, actor);
    std::vector<std::string> failures;
    auto refresh = [&](browser::BrowserState& browser) {
        browser.clock = std::max(browser.clock, now);
        page_scripts::advance_due_tabs(browser, browser.clock, fetch, failures);
        refresh_active_tab(browser, now, fetch, failures);
    };
    refresh((*machine)->browser);
    for (auto& [id, parked] : (*machine)->browser_windows)
        refresh(parked);

    // 4. Each failure, in the order met, is logged.
    for (auto& failure : failures) {
        json::Object data;
        data.insert_or_assign("session", json::Value(session_id));
        data.insert_or_assign("error", json::Value(std::move(failure)));
        m_kernel.event("browser.refresh_failed", std::string(machine_id), std::string(actor), json::Value(std::move(data)));
    }
}

} // namespace hv::environment
