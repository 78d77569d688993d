// The exchange with the git hosting service.
#include "hv/commands/git/remote.hpp"

#include "hv/base/try.hpp"
#include "hv/command/host.hpp"
#include "hv/json/record.hpp"

namespace hv::commands::git {

HV_JSON_RECORD(Remote, "Remote",
    HV_FIELD(refs),
    HV_FIELD(objects))

namespace {

std::unexpected<std::string> failure(std::string text) { return std::unexpected(std::move(text)); }

// The answer's status as a failure from 400 on.
Outcome<void> check_status(const protocol::HttpResponse& response)
{
    if (response.status >= 400)
        return failure("remote HTTP " + std::to_string(response.status));
    return {};
}

} // namespace

Outcome<std::string> remote_url(std::string_view url)
{
    // 1-2. An HTTP scheme.
    auto separator = url.find("://");
    if (separator == std::string_view::npos)
        return failure("remote requires HTTP URL");
    std::string_view scheme = url.substr(0, separator);
    if (scheme != "http" && scheme != "https")
        return failure("unsupported remote scheme");

    // 3. The host and the path.
    std::string_view rest = url.substr(separator + 3);
    auto slash = rest.find('/');
    if (slash == std::string_view::npos)
        return failure("remote requires repository path");
    std::string_view host = rest.substr(0, slash);
    std::string_view path = rest.substr(slash + 1);

    // 4. Trailing '/'s, then trailing ".git"s.
    while (path.ends_with('/'))
        path.remove_suffix(1);
    while (path.ends_with(".git"))
        path.remove_suffix(4);

    // 5-6. The last segment names the repository.
    std::string_view name = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
    return std::string(scheme) + "://" + std::string(host) + "/api/git/repos/" + std::string(name);
}

Outcome<Repository> fetch(command::ShellHost& host, std::string_view url)
{
    // 1-3. One GET of the repository.
    std::string api = HV_TRY(remote_url(url));
    auto response = HV_TRY(host.http(protocol::HttpRequest::get(api)));
    HV_TRY(check_status(response));

    // 4. The answer's refs and objects.
    auto remote = json::from_text<Remote>(to_string(response.body));
    if (!remote)
        return failure(remote.error().display());

    // 5-6. Every object under the digest of its own text, with safe paths only.
    Repository snapshot;
    for (auto& [id, wire] : remote->objects) {
        if (wire_id(wire) != id)
            return failure("remote object hash mismatch");
        for (auto& [path, text] : wire.files) {
            if (!safe_tree_path(path))
                return failure("unsafe remote tree path");
        }
        snapshot.commits.emplace_hint(snapshot.commits.end(), id, local_commit(wire));
    }

    // 7. Every ref must name a received object; the branches are kept.
    for (auto& [name, id] : remote->refs) {
        if (!snapshot.commits.contains(id))
            return failure("remote ref has missing object");
        if (name.starts_with("refs/heads/"))
            snapshot.refs.insert_or_assign(name.substr(11), id);
    }
    return snapshot;
}

Outcome<protocol::HttpRequest> push_request(const Repository& repository, std::string_view url)
{
    std::string api = HV_TRY(remote_url(url));

    // Objects and refs as values, whose objects are written with sorted keys.
    json::Object objects;
    for (auto& [id, commit] : repository.commits)
        objects.insert_or_assign(id, json::to_value(HV_TRY(wire_commit(commit))));
    json::Object refs;
    for (auto& [name, id] : repository.refs) {
        if (name.find('/') == std::string::npos)
            refs.insert_or_assign("refs/heads/" + name, id);
    }
    json::Object body { { "force", false }, { "objects", std::move(objects) }, { "refs", std::move(refs) } };

    protocol::HttpRequest request;
    request.method = "POST";
    request.url = api + "/push";
    request.headers = { { "content-type", "application/json" } };
    request.body = to_bytes(json::to_text(json::Value(std::move(body))));
    return request;
}

Outcome<void> push(command::ShellHost& host, const Repository& repository, std::string_view url)
{
    auto request = HV_TRY(push_request(repository, url));
    auto response = HV_TRY(host.http(request));
    return check_status(response);
}

} // namespace hv::commands::git
