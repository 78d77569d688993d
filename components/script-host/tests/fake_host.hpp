// A small in-memory script host for tests: files in a map, a clock and a random
// sequence that advance with each call, and a log of every call it answered.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "hv/script_host/script_host.hpp"

namespace hv::script_host::testing {

// ScriptHost's methods are const, so the state they change is mutable. Only some answers depend on
// that state; the others are fixed values that tests can compare byte for byte.
class FakeHost final : public ScriptHost {
public:
    // Keyed by absolute path. A test that wants "data.txt" found from the starting directory must
    // store "/home/user/data.txt".
    mutable std::map<std::string, Bytes> files;
    mutable std::string directory = "/home/user";
    // Paths are logged as the caller gave them, not made absolute. resolve, user, hostname,
    // os_family and local_address leave no trace here.
    mutable std::vector<std::string> calls;
    mutable std::int64_t clock = 1000;
    mutable std::uint64_t sequence = 40;

    // Only joins: "." and ".." are kept as they are, so two spellings of one path are two files.
    std::string absolute(std::string_view path) const
    {
        return path.starts_with("/") ? std::string(path) : directory + "/" + std::string(path);
    }

    FsResult<Bytes> read_file(std::string_view path) const override
    {
        calls.push_back("read_file " + std::string(path));
        auto it = files.find(absolute(path));
        if (it == files.end())
            return std::unexpected(FsError::NotFound);
        return it->second;
    }
    FsResult<void> write_file(std::string_view path, const Bytes& data, bool append) const override
    {
        calls.push_back("write_file " + std::string(path));
        // The lookup creates a missing file, so even an empty write or append leaves a file
        // behind.
        auto& file = files[absolute(path)];
        if (!append)
            file.clear();
        file.insert(file.end(), data.begin(), data.end());
        return {};
    }
    FsResult<FileStat> stat(std::string_view path) const override
    {
        calls.push_back("stat " + std::string(path));
        auto it = files.find(absolute(path));
        if (it == files.end())
            return std::unexpected(FsError::NotFound);
        // Only the size follows the stored file; the other fields are the same for each file.
        return FileStat { it->second.size(), false, false, 0644, 0, 7, 1, "root" };
    }
    FsResult<FileStat> lstat(std::string_view path) const override
    {
        calls.push_back("lstat " + std::string(path));
        // Answers for any path, whether or not it is in the map. The -1 gives the journal a
        // negative number to encode.
        return FileStat { 4, true, true, 0777, -1, 9, 2, "user" };
    }
    FsResult<std::vector<std::string>> list_dir(std::string_view path) const override
    {
        calls.push_back("list_dir " + std::string(path));
        return std::vector<std::string> { "a", "b" };
    }
    FsResult<void> mkdir(std::string_view path, bool) const override
    {
        calls.push_back("mkdir " + std::string(path));
        // Fails whatever the path, which gives tests a failure other than NotFound.
        return std::unexpected(FsError::AlreadyExists);
    }
    FsResult<void> remove(std::string_view path, bool) const override
    {
        calls.push_back("remove " + std::string(path));
        // Erasing a path that is not there does nothing, so removal succeeds either way.
        files.erase(absolute(path));
        return {};
    }
    FsResult<void> rename(std::string_view from, std::string_view to) const override
    {
        // Only logged: the file map keeps its old name.
        calls.push_back("rename " + std::string(from) + " " + std::string(to));
        return {};
    }
    std::string cwd() const override
    {
        calls.push_back("cwd");
        return directory;
    }
    FsResult<void> chdir(std::string_view path) const override
    {
        calls.push_back("chdir " + std::string(path));
        // The one path that fails, leaving the directory as it was. Any other path is accepted
        // without a look at the file map.
        if (path == "/missing")
            return std::unexpected(FsError::NotFound);
        directory = absolute(path);
        return {};
    }
    std::string resolve(std::string_view path) const override { return absolute(path); }
    std::int64_t now_micros() const override
    {
        calls.push_back("now_micros");
        // Gives the value before the step, so a new host answers 1000 and then 1001.
        return clock++;
    }
    std::uint64_t random_u64() const override
    {
        calls.push_back("random_u64");
        return sequence++;
    }
    std::string user() const override { return "user"; }
    std::string hostname() const override { return "box"; }
    std::uint64_t pid() const override
    {
        calls.push_back("pid");
        return 300;
    }
    std::string os_family() const override { return "linux"; }
    NetResult<HttpResponse> http(const HttpRequest& request) const override
    {
        calls.push_back("http " + request.url);
        // The start of the URL picks the outcome, so a test chooses between a refusal and a 200
        // answer by the address it asks for.
        if (request.url.starts_with("http://down"))
            return std::unexpected(NetError { NetErrorKind::ConnectionRefused, "refused" });
        return HttpResponse { 200, { { "a", "b" } }, hv::to_bytes("ok"), 5 };
    }
    NetResult<std::vector<std::string>> resolve_host(std::string_view name) const override
    {
        calls.push_back("resolve_host " + std::string(name));
        return std::vector<std::string> { "10.0.0.1" };
    }
    NetResult<TcpConnection> tcp_connect(std::string_view host, std::uint16_t port) const override
    {
        calls.push_back("tcp_connect " + std::string(host));
        return TcpConnection { "10.0.0.1", port, "10.0.0.2", 40000, 3 };
    }
    std::string local_address() const override { return "10.0.0.2"; }
    FsResult<Outcome> spawn(const SpawnRequest& request) const override
    {
        calls.push_back("spawn");
        // Only an empty argument list fails. A shell command, whatever its text, gets the fixed
        // outcome below and nothing is run.
        if (auto* argv = std::get_if<SpawnProgram::Argv>(&request.program.program); argv && argv->words.empty())
            return std::unexpected(FsError::NotFound);
        return Outcome { "out", "err", -2, 9 };
    }
    std::uint64_t scheduler_seed() const override
    {
        calls.push_back("scheduler_seed");
        return 77;
    }
};

} // namespace hv::script_host::testing
