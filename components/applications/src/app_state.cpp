/*
 * Maps a window's content to and from JSON, with a "type" member naming the alternative held, and
 * derives two things from it: the folder a file window shows and a digest. The digest is taken
 * over the written JSON, so changing a field's name or order here changes digests too.
 */
#include "hv/applications/app_state.hpp"

#include "hv/base/digest.hpp"
#include "hv/json/record.hpp"
#include "hv/protocol/fingerprint.hpp"

namespace hv::applications {

namespace app_states {

HV_JSON_VARIANT(Terminal, "AppState::Terminal",
    HV_FIELD(input),
    HV_FIELD(prompt).or_default(),
    HV_FIELD(transcript).or_default(),
    HV_FIELD(history),
    HV_FIELD(cursor).or_default().number_named("usize"),
    HV_FIELD(scroll).or_default().number_named("usize"))

HV_JSON_VARIANT(Editor, "AppState::Editor",
    HV_FIELD(path),
    HV_FIELD(text),
    HV_FIELD(cursor).number_named("usize"),
    HV_FIELD(dirty))

HV_JSON_VARIANT(Files, "AppState::Files",
    HV_FIELD(tabs),
    HV_FIELD(active).number_named("usize"))

HV_JSON_VARIANT(Browser, "AppState::Browser", HV_FIELD(address))

} // namespace app_states

HV_JSON_TAGGED_UNION(AppState, "AppState", "type", &AppState::value,
    alternative<AppState::Terminal>("terminal"),
    alternative<AppState::Editor>("editor"),
    alternative<AppState::Files>("files"),
    alternative<AppState::Browser>("browser"),
    alternative<NativeApp>("native"))

std::string AppState::file_path() const
{
    auto* files = std::get_if<Files>(&value);
    if (!files || files->tabs.empty())
        return {};
    // An active index past the last tab falls back to the first: with 2 tabs, active 5 reads tab
    // 0.
    return files->tabs[files->active < files->tabs.size() ? files->active : 0].path;
}

std::uint64_t digest(const AppState& state)
{
    Digest digest;
    protocol::DigestSink sink(digest);
    json::Writer out(sink);
    json_write(out, state);
    // Pushes out what the writer still buffers; finishing earlier could miss the tail.
    out.flush();
    return digest.finish();
}

} // namespace hv::applications
