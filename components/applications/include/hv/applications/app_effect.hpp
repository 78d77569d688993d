// What the desktop and its applications ask of the world outside the desktop: a file, a
// listing, a command, an HTTP exchange, an image, the clipboard, a launch, a debugger
// request. The environment carries the effects out in order and hands each result to
// the DesktopState operation that routes it to the window that asked. Effects are plain
// values with no JSON form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <variant>
#include <vector>

#include "hv/script_host/records.hpp"

namespace hv::applications {

struct AppEffect {
    struct ReadFile { std::string path; std::uint64_t window = 0; };
    struct WriteFile { std::string path; std::string contents; std::uint64_t window = 0; };
    struct ListDirectory { std::string path; std::uint64_t window = 0; std::size_t tab = 0; };
    struct RunInTerminal { std::string command; std::uint64_t window = 0; };
    struct OpenUrl { std::string url; std::uint64_t window = 0; };
    // `tag` is the application's own label for the exchange; it comes back with the answer.
    struct Http { std::string tag; std::string method; std::string url; std::string body; std::uint64_t window = 0; };
    struct CreateDirectory { std::string path; std::uint64_t window = 0; };
    struct Download { std::string url; };
    struct Screenshot { std::string folder; }; // the user's Pictures folder when empty
    struct LoadImage { std::string path; std::uint64_t window = 0; };
    struct Launch { std::string kind; std::string argument; };
    struct CreateFile { std::string path; std::uint64_t window = 0; };
    struct CopyPath { std::string from; std::string to; std::uint64_t window = 0; };
    struct MovePath { std::string from; std::string to; std::uint64_t window = 0; };
    struct TrashPath { std::string path; std::string trash; std::uint64_t window = 0; };
    // `path` is the item's place inside the trash folder; it goes back where it came from.
    struct RestorePath { std::string path; std::uint64_t window = 0; };
    struct EmptyTrash { std::uint64_t window = 0; };
    // A recursive listing at most `depth` levels deep, skipping node_modules and .git.
    struct ListTree { std::string root; std::uint64_t window = 0; std::uint32_t depth = 0; };
    struct ReadFiles { std::string tag; std::vector<std::string> paths; std::uint64_t window = 0; };
    struct RunShell { std::string tag; std::string cwd; std::string command; std::uint64_t window = 0; };
    struct CopyText { std::string text; };
    struct PasteText { std::uint64_t window = 0; };
    struct SaveImage { std::string path; std::vector<std::uint8_t> pixels; std::uint64_t window = 0; std::uint32_t width = 0; std::uint32_t height = 0; };
    struct RasterizeText { std::string text; std::uint64_t window = 0; std::uint16_t size = 0; };
    struct ReadBytes { std::string path; std::uint64_t window = 0; };
    struct WriteBytes { std::string path; std::vector<std::uint8_t> bytes; std::uint64_t window = 0; };
    struct CopyImage { std::vector<std::uint8_t> pixels; std::uint64_t window = 0; std::uint32_t width = 0; std::uint32_t height = 0; };
    struct PasteImage { std::uint64_t window = 0; };
    struct Debug { std::string tag; script_host::records::Request request; std::uint64_t window = 0; };

    using Value = std::variant<ReadFile, WriteFile, ListDirectory, RunInTerminal, OpenUrl, Http, CreateDirectory, Download,
        Screenshot, LoadImage, Launch, CreateFile, CopyPath, MovePath, TrashPath, RestorePath, EmptyTrash, ListTree,
        ReadFiles, RunShell, CopyText, PasteText, SaveImage, RasterizeText, ReadBytes, WriteBytes, CopyImage, PasteImage,
        Debug>;
    Value value;

    template <typename E>
    AppEffect(E effect)
        : value(std::move(effect))
    {
    }

    // Checked just before the effect is carried out: an Http effect's method must be one
    // of GET, PUT, POST, PATCH and DELETE ("unsupported application method <method>"),
    // then its URL must not be empty ("application request needs a URL").
    std::expected<void, std::string> validate() const;
};

using AppEffects = std::vector<AppEffect>;

} // namespace hv::applications
