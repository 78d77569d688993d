// Routing one action by family and operation, and the handlers of the families that
// reach the kernel directly: HTTP requests, terminal commands and file operations.
#include "hv/environment/environment.hpp"

#include "hv/applications/file_tab.hpp"
#include "hv/base/utf8.hpp"
#include "hv/computer/path.hpp"
#include "hv/environment/actor_errors.hpp"
#include "hv/json/codec.hpp"

namespace hv::environment {

using protocol::ErrorCode;
using protocol::SimError;

namespace {

SimError unsupported()
{
    return SimError::make(ErrorCode::invalid, "unsupported action operation").because("unsupported_operation");
}

} // namespace

Result<json::Value> Environment::dispatch(std::string_view session, std::string_view actor,
    const protocol::ActionEnvelope& action)
{
    auto nested = HV_TRY(nest());

    // 1. The session looks at the action's machine from now on.
    if (auto& sessions = m_sessions.make_mut(); sessions.contains(std::string(session)))
        sessions.find(std::string(session))->second.focused_machine = action.machine;

    // 2. The machine's desktop learns the time; a machine the session lacks is left to
    // the handler to report.
    if (auto machine = machine_mut(session, action.machine))
        (*machine)->desktop.clock_us = m_kernel.tick();

    // 3. Route by family and operation.
    const auto& family = action.family;
    const auto& op = action.op;
    const auto& payload = action.payload;
    if (family == "http.v1" && op == "request")
        return http_request(action.machine, actor, payload);
    if (family == "terminal.v1" && op == "execute")
        return terminal_execute(session, action.machine, actor, payload);
    if (family == "filesystem.v1") {
        if (op == "read")
            return file_read(action.machine, payload);
        if (op == "write")
            return file_write(action.machine, actor, payload);
        if (op == "list")
            return file_list(action.machine, payload);
        if (op == "stat")
            return file_stat(action.machine, payload);
    }
    if (family == "application.v1") {
        static constexpr std::string_view operations[] = { "list", "launch", "focus", "close", "event", "shell", "home",
            "launcher", "minimize", "maximize", "switcher" };
        if (std::ranges::find(operations, op) != std::end(operations))
            return application_action(session, actor, action);
    }
    if (family == "keyboard.v1" && (op == "key" || op == "type"))
        return keyboard_action(session, actor, action);
    if (family == "browser.v1")
        return browser_action(session, actor, action);
    if (family == "pointer.v1") {
        static constexpr std::string_view operations[] = { "down", "move", "up", "click", "double_click", "cancel",
            "wheel" };
        if (std::ranges::find(operations, op) != std::end(operations))
            return pointer_action(session, actor, action);
    }

    // 4. A registered family takes what the built-in ones do not.
    if (auto registered = m_action_families.find(family); registered != m_action_families.end())
        return registered->second->dispatch(*this, actor, action);
    return std::unexpected(unsupported());
}

Result<json::Value> Environment::http_request(std::string_view machine, std::string_view actor, const json::Value& payload)
{
    // 1. The payload is the request.
    auto request = json::from_value<protocol::HttpRequest>(payload);
    if (!request)
        return std::unexpected(SimError::from_json(request.error()));

    // 2. and 3. Send it and answer the response.
    auto response = HV_TRY(m_kernel.http(machine, actor, std::move(*request)));
    return json::to_value(response);
}

Result<json::Value> Environment::terminal_execute(std::string_view session, std::string_view machine,
    std::string_view actor, const json::Value& payload)
{
    // 1. and 2. Run the command line.
    auto command = HV_TRY(string(payload, "command"));
    auto result = HV_TRY(m_kernel.execute(machine, actor, command));

    // 3. Open what it asked for. The command has run, so its result is kept whatever
    // happens: a failure here is told on its standard error, as a failed item is.
    if (auto opened = open_from_shell(session, machine, actor, result); !opened) {
        result.open.clear();
        result.stderr_text += "xdg-open: " + actor_error(std::move(opened.error())).message + "\n";
        result.exit_code = 3;
    }

    // 4. and 5. Keep its JSON value as the machine's last terminal result.
    json::Value value = json::to_value(result);
    auto* machine_session = HV_TRY(machine_mut(session, machine));
    machine_session->terminal = value;

    // 6.
    return value;
}

Result<void> Environment::open_from_shell(std::string_view session_id, std::string_view machine, std::string_view actor,
    computer::CommandResult& result)
{
    // 1. Take the items over.
    const auto* actor_session = HV_TRY(session(session_id));
    auto items = std::exchange(result.open, {});
    if (items.empty())
        return {};
    const auto& actions = actor_session->config.actions;
    bool may_launch = std::ranges::find(actions, "application.v1") != actions.end();

    for (const auto& item : items) {
        // 3. Without the application family nothing opens.
        if (!may_launch) {
            auto refusal = actor_error(SimError::make(ErrorCode::denied, "application interaction is not permitted")
                    .because("application_family_required"));
            result.stderr_text += "xdg-open: cannot open " + item + ": " + refusal.message + "\n";
            result.exit_code = 3;
            continue;
        }

        // 2. Addresses open in the browser, folders in the file manager, other paths
        // in the application that opens them.
        std::string application;
        if (item.starts_with("http://") || item.starts_with("https://") || item.starts_with("file://")) {
            application = "browser";
        } else {
            const auto* computer = HV_TRY(m_kernel.computer(machine));
            auto metadata = computer->vfs.metadata(computer::normalize_path(computer->cwd, item), true);
            application = metadata && metadata->is_dir ? std::string("files") : std::string(applications::opener(item));
        }
        json::Object payload;
        payload.insert_or_assign("kind", json::Value(application));
        payload.insert_or_assign("argument", json::Value(item));
        auto launched = dispatch(session_id, actor,
            protocol::ActionEnvelope::make("application.v1", "launch", machine, json::Value(std::move(payload))));
        if (!launched) {
            auto refusal = actor_error(std::move(launched.error()));
            result.stderr_text += "xdg-open: cannot open " + item + " with " + application + ": " + refusal.message + "\n";
            result.exit_code = 3;
        }
    }
    return {};
}

Result<json::Value> Environment::file_read(std::string_view machine, const json::Value& payload)
{
    // 1. Read the bytes.
    auto path = HV_TRY(string(payload, "path"));
    auto bytes = HV_TRY(m_kernel.read_file(machine, path));

    // 2. The text with every invalid sequence replaced, and the exact bytes.
    json::Array numbers;
    numbers.reserve(bytes.size());
    for (auto byte : bytes)
        numbers.push_back(json::Value(std::uint64_t(byte)));
    json::Object object;
    object.insert_or_assign("bytes", json::Value(std::move(numbers)));
    object.insert_or_assign("content", json::Value(utf8::lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))));
    return json::Value(std::move(object));
}

Result<json::Value> Environment::file_write(std::string_view machine, std::string_view actor, const json::Value& payload)
{
    // 1. The path first, then the content.
    auto path = HV_TRY(string(payload, "path"));
    auto content = HV_TRY(string(payload, "content"));

    // 2. and 3.
    HV_TRY(m_kernel.write_file(machine, actor, path, to_bytes(content)));
    return json::Value();
}

Result<json::Value> Environment::file_list(std::string_view machine, const json::Value& payload)
{
    // 1. and 2. The computer, and the path made absolute against its working folder.
    const auto* computer = HV_TRY(m_kernel.computer(machine));
    auto path = HV_TRY(string(payload, "path"));
    std::string absolute = computer::normalize_path(computer->cwd, path);

    // 3. The user must read and search the folder. Only a folder can be searched: what
    // is missing or no folder is told as such below, not as a refused search.
    auto metadata = computer->vfs.metadata(absolute, true);
    if (metadata && metadata->is_dir && !computer->vfs.check_access(absolute, computer->user, true, false, true))
        return std::unexpected(SimError::make(ErrorCode::denied, "directory access denied"));
    if (!metadata || !metadata->is_dir)
        return std::unexpected(SimError::make(ErrorCode::not_found, "directory"));

    // 4. and 5. The names in order.
    auto names = computer->vfs.list(absolute);
    if (!names)
        return std::unexpected(SimError::make(ErrorCode::not_found, "directory"));
    json::Array list;
    for (auto& name : *names)
        list.push_back(json::Value(std::move(name)));
    return json::Value(std::move(list));
}

Result<json::Value> Environment::file_stat(std::string_view machine, const json::Value& payload)
{
    // 1. The computer and the absolute path.
    const auto* computer = HV_TRY(m_kernel.computer(machine));
    auto path = HV_TRY(string(payload, "path"));
    std::string absolute = computer::normalize_path(computer->cwd, path);

    // 2. and 3. What the path (or the link's target) is.
    auto metadata = computer->vfs.metadata(absolute, true);
    if (!metadata)
        return std::unexpected(SimError::make(ErrorCode::not_found, "path"));
    return json::to_value(*metadata);
}

} // namespace hv::environment
