// Observation, the page a machine session shows, and the environment's side of the
// custom application contract.
#include "hv/environment/environment.hpp"

#include <deque>

#include "hv/environment/actor_errors.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/sequences.hpp"

namespace hv::environment {

using protocol::ErrorCode;
using protocol::Page;
using protocol::SimError;

namespace {

// The fallback pages: version 1, no theme, no language.
Page blank_browser_page()
{
    Page page;
    page.title = "Browser";
    return page;
}

// A null terminal gives a page with a title and no elements. Otherwise there is one text element
// holding stdout followed directly by stderr, so "ok\n" and "warn\n" become "ok\nwarn\n". A member
// that is missing or not a string counts as empty text.
Page terminal_page(const json::Value& terminal)
{
    Page page;
    page.title = "Terminal";
    if (terminal.is_null())
        return page;
    auto text_of = [&](std::string_view name) {
        const auto* member = terminal.find(name);
        return member && member->is_string() ? member->as_string() : std::string();
    };
    page.elements.push_back(protocol::PageElement { protocol::PageElement::Text { "terminal-output",
        text_of("stdout") + text_of("stderr") } });
    return page;
}

// The "browser.v1" value of one machine: its main browser's active tab.
json::Value browser_channel(const browser::BrowserState& browser)
{
    const auto& tab = browser.active_tab();
    json::Object object;
    // A tab with no history has position 0 and size 0, so the test fails and entry is null. The
    // page and the url are then both answered as null instead of reading past the end.
    const browser::HistoryEntry* entry = tab.position < tab.history.size() ? &tab.history[tab.position] : nullptr;
    json::Value page;
    if (entry) {
        if (const auto* native = std::get_if<Page>(&entry->content))
            page = json::to_value(*native);
        // FIXME: project HTML documents into pages once the web engine renders them.
    }
    object.insert_or_assign("page", std::move(page));
    object.insert_or_assign("url", entry ? json::Value(entry->url) : json::Value());
    object.insert_or_assign("fields", json::to_value(tab.fields));
    // The console key is there only when something was logged, so a reader has to take its absence
    // as an empty console.
    if (!tab.console.empty())
        object.insert_or_assign("console", json::to_value(tab.console));
    return json::Value(std::move(object));
}

} // namespace

// Changes the elements in place. An input whose id has no entry in values keeps the value it came
// with, entries that match no input are ignored, and inputs sharing an id all get the same value.
// Lists are taken last in, first out, which is harmless because each input is set independently of
// the others.
void fill_fields(protocol::Elements& elements, const std::map<std::string, std::string>& values)
{
    // Walked with an explicit stack: element lists may nest deep.
    std::vector<protocol::Elements*> pending { &elements };
    while (!pending.empty()) {
        auto* list = pending.back();
        pending.pop_back();
        for (auto& element : *list) {
            if (auto* input = std::get_if<protocol::PageElement::Input>(&element.value)) {
                if (auto value = values.find(input->id); value != values.end())
                    input->value = value->second;
            } else if (auto* form = std::get_if<protocol::PageElement::Form>(&element.value)) {
                // The stack holds pointers into the tree being walked. They stay valid because the
                // walk sets input values only and never adds or removes an element; a change that
                // resizes a list here would leave them dangling.
                pending.push_back(&form->children);
            } else if (auto* group = std::get_if<protocol::PageElement::Group>(&element.value)) {
                pending.push_back(&group->children);
            }
        }
    }
}

// The order of the tests decides what wins: a stored custom page hides a visible browser, and a
// visible browser hides the desktop. sync_desktop_visibility clears custom_page, which is how a
// desktop action brings the later cases back.
Page active_page(const MachineSession& session)
{
    // 1. A custom application's page.
    if (session.custom_page)
        return *session.custom_page;

    // 2. The live browser's tab, with the typed values filled in.
    if (session.browser_visible) {
        const auto& tab = session.browser.active_tab();
        Page page = blank_browser_page();
        if (tab.position < tab.history.size()) {
            if (const auto* native = std::get_if<Page>(&tab.history[tab.position].content))
                page = *native;
            // FIXME: project HTML documents into pages once the web engine renders them.
        }
        // The page is a copy of the history entry, so typed values show up in the projection while
        // the history keeps the page as it was loaded.
        fill_fields(page.elements, tab.fields);
        return page;
    }

    // 3. The desktop, when it has windows; 4. else the terminal's output.
    if (!session.desktop.windows.empty())
        return session.desktop.page();
    return terminal_page(session.terminal);
}

// Gives either every granted channel or an error: the first channel or machine that fails ends the
// call and what was gathered so far is dropped.
Result<protocol::Observation> Environment::observe(std::string_view session_id) const
{
    // 1. The session.
    const auto* actor_session = HV_TRY(session(session_id));

    // 2. Each granted channel, in grant order.
    protocol::Observation observation;
    for (const auto& name : actor_session->config.observations) {
        // Registered channels are looked up first, so one registered under a built-in name such as
        // "browser.v1" replaces the built-in value. It gets the whole session and answers once,
        // where the built-in ones answer per machine.
        if (auto channel = m_observation_channels.find(name); channel != m_observation_channels.end()) {
            auto value = channel->second->observe(*this, *actor_session);
            if (!value)
                return std::unexpected(actor_error(std::move(value.error())));
            observation.channels.insert_or_assign(name, std::move(*value));
            continue;
        }
        // A granted name that is neither registered nor one of the four below still gets an entry,
        // an empty object, so the observer sees the grant without any machine under it.
        json::Object object;
        for (const auto& [machine, machine_session] : actor_session->machines) {
            if (name == "semantic.v1") {
                auto page = HV_TRY(project_page(actor_session->config.actor, machine, machine_session));
                object.insert_or_assign(machine, json::to_value(page));
            } else if (name == "terminal.v1") {
                object.insert_or_assign(machine, machine_session.terminal);
            } else if (name == "browser.v1") {
                // Reports the live browser even while its window is not the visible one. The
                // parked states in browser_windows do not appear.
                object.insert_or_assign(machine, browser_channel(machine_session.browser));
            } else if (name == "filesystem.v1") {
                const auto* computer = HV_TRY(m_kernel.computer(machine));
                object.insert_or_assign(machine, json::Value(json::Object { { "cwd", json::Value(computer->cwd) } }));
            }
        }
        observation.channels.insert_or_assign(name, json::Value(std::move(object)));
    }

    // 3. and 4. The tick after all channels.
    observation.tick = m_kernel.tick();
    return observation;
}

// The context owns copies of its strings, so it does not depend on the caller's views. It also
// fixes the tick at the time of the call, which is why custom_effects makes a new one for each
// reply.
sdk::AppContext Environment::app_context(std::string_view actor, std::string_view machine, std::string_view instance) const
{
    return sdk::AppContext { std::string(actor), std::string(machine), std::string(instance), m_kernel.tick(),
        m_kernel.state().determinism.seed };
}

// While an application is active its page is asked for afresh on every call, and the stored
// custom_page is not consulted. Both the semantic channel and the page frame in scene come through
// here, so they show the same content.
Result<Page> Environment::project_page(std::string_view actor, std::string_view machine,
    const MachineSession& session) const
{
    // 1. Without an active application, the active page.
    if (!session.active_app)
        return active_page(session);

    // 2. The application's page; its failure is told publicly.
    auto page = session.registered.page(m_registry, *session.active_app, app_context(actor, machine, *session.active_app));
    if (!page)
        return std::unexpected(actor_error(std::move(page.error())));
    return std::move(*page);
}

// The launch and the first page must both succeed before the session's display fields change; on
// an error the machine goes on showing what it showed before.
Result<json::Value> Environment::custom_launch(std::string_view session, std::string_view machine,
    std::string_view actor, const json::Value& payload)
{
    // 1. The kind.
    auto kind = HV_TRY(string(payload, "kind"));

    // 2. The instance key: "instance", else the kind.
    const auto* named = payload.find("instance");
    // A payload with kind "notes" and no instance gets the key "notes"; adding instance "n2" gives
    // "n2". Two launches of one kind without an instance therefore share a key. An instance that
    // is not a string is treated as missing.
    std::string key = named && named->is_string() ? named->as_string() : std::string(kind);

    // 3. The context and the machine session.
    auto context = app_context(actor, machine, key);
    auto* machine_session = HV_TRY(machine_mut(session, machine));

    // 4. and 5. Start the instance from "initial".
    const auto* initial = payload.find("initial");
    HV_TRY(machine_session->registered.launch(m_registry, kind, key, initial ? *initial : json::Value(), context));

    // 6. and 7. Its page goes on show.
    auto page = HV_TRY(machine_session->registered.page(m_registry, key, context));
    machine_session->custom_page = std::move(page);
    machine_session->active_app = key;
    // active_app sends later keys and text to custom_event. Browser visibility and the focused
    // input are cleared with it, or page_focus would go on reporting an input of the earlier page
    // as holding the keyboard.
    machine_session->browser_visible = false;
    machine_session->focused_input.reset();

    // 8.
    return json::Value(json::Object { { "instance", json::Value(key) } });
}

Result<json::Value> Environment::custom_event(std::string_view session_id, std::string_view machine,
    std::string_view actor, const json::Value& payload)
{
    // 1. The instance: named in the payload, else the active one.
    std::optional<std::string> key;
    if (const auto* named = payload.find("instance"); named && named->is_string())
        key = named->as_string();
    // An unknown session or machine leaves the key unset here, so the caller is told that an
    // instance is required. When the payload names the instance, the same mistake surfaces later
    // from machine_mut.
    if (!key) {
        if (auto found = session(session_id); found) {
            if (auto machine_session = (*found)->machines.find(std::string(machine));
                machine_session != (*found)->machines.end())
                key = machine_session->second.active_app;
        }
    }
    if (!key)
        return std::unexpected(SimError::make(ErrorCode::invalid, "application instance required"));

    // 2. The event: "event" when the payload has one, else the whole payload.
    const auto* nested = payload.find("event");
    // The keyboard sends an object with just "kind" and "data", so it takes the whole-payload
    // path. An "instance" inside its data is not looked at, and keys go to the active application.
    auto event = json::from_value<sdk::AppEvent>(nested ? *nested : payload);
    if (!event)
        return std::unexpected(SimError::from_json(event.error()));

    // 3. Deliver it.
    auto* machine_session = HV_TRY(machine_mut(session_id, machine));
    auto effects = HV_TRY(machine_session->registered.event(m_registry, *key, app_context(actor, machine, *key), *event));

    // 4. Its effects, and those their results ask for.
    HV_TRY(custom_effects(session_id, machine, actor, *key, std::move(effects)));

    // 5. The new page is shown and answered.
    machine_session = HV_TRY(machine_mut(session_id, machine));
    // Asked for only after the effects have run, so the page includes what their replies changed.
    // The machine session is looked up again beforehand because a launch effect goes through
    // dispatch, which can alter the session.
    auto page = HV_TRY(machine_session->registered.page(m_registry, *key, app_context(actor, machine, *key)));
    // The JSON has to be made before the page is moved into the session.
    json::Value value = json::to_value(page);
    machine_session->custom_page = std::move(page);
    return value;
}

// Effects run first in, first out, and those asked for by a reply join the back: with A and B
// queued, and A's reply asking for C, the order is A, B, C. HTTP, read and write effects report
// back to the instance; launch and emit do not. A failing effect ends the run with its error, the
// instance is not told, and effects already carried out are not undone.
Result<void> Environment::custom_effects(std::string_view session, std::string_view machine, std::string_view actor,
    std::string_view instance, std::vector<sdk::AppEffect> effects)
{
    constexpr std::size_t effect_budget = 1024;
    std::deque<sdk::AppEffect> queue(std::make_move_iterator(effects.begin()), std::make_move_iterator(effects.end()));
    std::size_t taken = 0;
    while (!queue.empty()) {
        // The count covers the first effects and all that follow from them: 1024 are carried out
        // and the 1025th is refused. Without the limit, an application that answers each result
        // with another effect would never let the loop end.
        if (++taken > effect_budget)
            return std::unexpected(SimError::make(ErrorCode::invalid, "application effect budget exceeded"));
        auto effect = std::move(queue.front());
        queue.pop_front();

        std::optional<json::Value> reply;
        if (auto* http = std::get_if<sdk::AppEffect::Http>(&effect.value)) {
            auto response = HV_TRY(m_kernel.http(machine, actor, std::move(http->request)));
            reply = json::Value(json::Object {
                { "operation", json::Value("http") }, { "response", json::to_value(response) } });
        } else if (auto* read = std::get_if<sdk::AppEffect::ReadFile>(&effect.value)) {
            // The content goes back as an array of numbers, one per byte, so a file holding "Hi"
            // arrives as 72, 105. Files that are not valid text survive this way.
            auto bytes = HV_TRY(m_kernel.read_file(machine, read->path));
            json::Array numbers;
            for (auto byte : bytes)
                numbers.push_back(json::Value(std::uint64_t(byte)));
            reply = json::Value(json::Object { { "operation", json::Value("read_file") },
                { "path", json::Value(read->path) }, { "bytes", json::Value(std::move(numbers)) } });
        } else if (auto* write = std::get_if<sdk::AppEffect::WriteFile>(&effect.value)) {
            HV_TRY(m_kernel.write_file(machine, actor, write->path, to_bytes(write->content)));
            reply = json::Value(json::Object { { "operation", json::Value("write_file") },
                { "path", json::Value(write->path) } });
        } else if (auto* launch = std::get_if<sdk::AppEffect::Launch>(&effect.value)) {
            // Goes through dispatch as an action of the same actor and carries nothing but the
            // kind, so no instance name or initial value can be passed on from an effect.
            HV_TRY(dispatch(session, actor, protocol::ActionEnvelope::make("application.v1", "launch", machine,
                json::Value(json::Object { { "kind", json::Value(launch->kind) } }))));
        } else if (auto* emit = std::get_if<sdk::AppEffect::Emit>(&effect.value)) {
            m_kernel.event(emit->name, std::string(machine), std::string(actor), emit->data);
        }

        if (reply) {
            // Looked up anew for each reply, since a launch earlier in the queue may have changed
            // the session; do not keep this pointer across effects.
            auto* machine_session = HV_TRY(machine_mut(session, machine));
            sdk::AppEvent result_event { "effect_result", std::nullopt, std::move(*reply) };
            auto more = HV_TRY(machine_session->registered.event(m_registry, instance,
                app_context(actor, machine, instance), result_event));
            for (auto& next : more)
                queue.push_back(std::move(next));
        }
    }
    return {};
}

} // namespace hv::environment
