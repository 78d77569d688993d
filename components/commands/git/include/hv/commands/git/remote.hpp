// The exchange with the git hosting service: one GET reads a whole repository (its
// refs and every commit in wire form), one POST to ".../push" sends every local
// commit and branch. Requests leave through the shell host of the running command.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "hv/command/forward.hpp"
#include "hv/commands/git/repository.hpp"
#include "hv/protocol/http.hpp"

namespace hv::commands::git {

// The body of the service's answer to the GET.
struct Remote {
    std::map<std::string, std::string> refs;   // full ref name (refs/heads/main) to id
    std::map<std::string, WireCommit> objects; // id to commit
};
HV_JSON_DECLARE(Remote);

// The service's address of a repository URL: "{scheme}://{host}/api/git/repos/{name}",
// the name being the path's last segment without trailing '/'s and ".git"s. Fails
// with "remote requires HTTP URL", "unsupported remote scheme" or "remote requires
// repository path".
[[nodiscard]] Outcome<std::string> remote_url(std::string_view url);

// The remote repository as a snapshot: branch "main", the branches of refs/heads/
// with their ids, every commit after its id and paths were checked. Fails with the
// host's text, "remote HTTP {status}", the reader's message, "remote object hash
// mismatch", "unsafe remote tree path" or "remote ref has missing object".
[[nodiscard]] Outcome<Repository> fetch(command::ShellHost& host, std::string_view url);

// The push request: every local commit and every local branch (no '/' in its name)
// as compact JSON with sorted keys. Fails with remote_url's text or "remote Git
// supports UTF-8 files" for a commit with a file that is not UTF-8.
[[nodiscard]] Outcome<protocol::HttpRequest> push_request(const Repository& repository, std::string_view url);

// Sends the push request; any status below 400 is success.
[[nodiscard]] Outcome<void> push(command::ShellHost& host, const Repository& repository, std::string_view url);

} // namespace hv::commands::git
