// Whole desktops: random ones holding every record kind are written, read and written
// again byte for byte, copied without sharing, fingerprinted as their text, and read
// by Python's json module to the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"
#include "hv/base/digest.hpp"
#include "hv/json/codec.hpp"
#include "stand_in_app.hpp"

namespace {

using namespace hv::applications;
using hv::applications::testing::StandInApp;
using hv::applications::testing::stand_in_member;

// Random desktops from a fixed seed, strings drawn from pieces that need every kind of
// escape and none ("/", é, U+007F, U+2028, control characters, quotes, backslashes).
class Maker {
public:
    // The same seed gives the same desktop within one build. Another standard library may differ,
    // since it is free in how it maps random bits to a range and in which function argument it
    // evaluates first. No test here may rely on recorded values.
    explicit Maker(std::uint64_t seed) : m_random(seed) { }

    DesktopState desktop()
    {
        DesktopState d;
        // The first id is 0 to 3 and each later one is 1 to 21 higher, so ids are distinct and
        // ascending, as in 2, 9, 30. After the loop id is already past the last window, which
        // makes it fit for next_id.
        std::uint64_t id = number(3);
        for (int i = 0, n = int(number(4)); i < n; ++i, id += 1 + number(20)) {
            d.windows.emplace(id, window(id));
            d.stacking.push_back(id);
        }
        d.next_id = id;
        // The focus is the topmost window or none. With no windows it may be 0, an id that names
        // nothing, and reading has to keep it.
        d.focused = maybe(d.stacking.empty() ? 0 : d.stacking.back());
        d.launcher_open = coin();
        d.panel = maybe(text());
        d.search = text();
        d.maximized = coin();
        if (coin())
            d.pointer_capture = PointerCapture { number(9), coin() ? "drag" : "resize:nw", signed_number(), signed_number(), rect(), coin() };
        d.pointer_modifiers = static_cast<std::uint8_t>(number(15));
        d.pointer_button = static_cast<std::uint8_t>(number(2));
        d.home = "/home/" + text();
        d.prompt = text();
        // Times reach 2^62, far past 2^53, where a double stops holding each whole number. A
        // reader that went through a double would show up as a changed value.
        d.clock_us = number(1ull << 62);
        d.desktop_selection = maybe(text());
        d.settings.brightness = static_cast<std::uint8_t>(number(255));
        d.settings.hotspot = coin();
        d.settings.word_wrap = coin();
        // Enum fields are drawn as numbers and cast, here and below. The bound has to be raised by
        // hand when an enum gains a value, or the new one is not tried.
        d.screen = static_cast<ScreenState>(number(2));
        // The cast to a signed type comes before the subtraction; unsigned, a draw of 0 would wrap
        // round instead of giving -1200. The range is -1200 to 1200.
        d.panel_month = static_cast<std::int32_t>(number(2400)) - 1200;
        d.keyboard = KeyboardState { static_cast<Shift>(number(2)), static_cast<Plane>(number(2)) };
        if (coin()) {
            d.clipboard = Clipboard::make({ text(), text() }, coin());
            if (coin()) {
                auto width = static_cast<std::uint32_t>(1 + number(5));
                auto height = static_cast<std::uint32_t>(1 + number(5));
                // The buffer must hold exactly four bytes a pixel, 24 for 3 by 2, because the
                // result of from_rgba is used below without a check. Sides are 1 to 6, so there is
                // at least one pixel.
                hv::Bytes pixels(std::size_t(width) * height * 4);
                for (auto& byte : pixels)
                    byte = coin() ? 0 : static_cast<std::uint8_t>(number(255));
                d.clipboard->image = *hv::raster::Canvas::from_rgba(width, height, std::move(pixels));
            }
        }
        d.clipboard_text = maybe(text());
        d.recents = { text(), text() };
        d.starred = { text() };
        d.bookmarks = { Bookmark { text(), text() } };
        d.downloads = { Download { text(), text(), text(), number(1ull << 40) } };
        d.notifications = { Notice { text(), text(), text(), number(99), maybe(text()), coin() } };
        // The two workspace numbers are drawn apart and may not fit together, for instance 0 here
        // and 3 below. The round trip expects both back as they were.
        d.workspaces = static_cast<std::uint32_t>(number(8));
        d.workspace = static_cast<std::uint32_t>(number(3));
        d.library_group = maybe(text());
        d.panel_over_launcher = coin();
        d.home_page = static_cast<std::uint32_t>(number(3));
        if (coin())
            d.theme = static_cast<desktop_scene::DesktopTheme>(number(4));
        d.file_view = coin() ? FileView::grid : FileView::list;
        if (coin())
            d.panel_at = std::pair(signed_number(), signed_number());
        d.overview = Overview { coin() ? std::optional(signed_number()) : std::nullopt, coin() };
        return d;
    }

    Window window(std::uint64_t id)
    {
        Window w;
        w.id = id;
        w.title = text();
        w.app_id = text();
        w.state = content();
        w.minimized = coin();
        if (coin())
            w.frame = rect();
        if (coin())
            w.restored_frame = rect();
        w.maximized = coin();
        if (coin())
            w.snapped = static_cast<WindowSnap>(number(2));
        w.workspace = static_cast<std::uint32_t>(number(7));
        if (coin())
            w.scroll.offsets[text()] = signed_number();
        if (coin())
            w.scroll.grab = std::pair(text(), signed_number());
        if (coin())
            w.scroll.reveal = text();
        return w;
    }

    AppState content()
    {
        // The draw is 0 to 4, one for each of the five content kinds, with 4 going to default. A
        // sixth kind needs a higher bound and a case of its own.
        switch (number(4)) {
        case 0: {
            AppState::Terminal t { text(), text(), {}, { text() }, number(9), number(4096) };
            for (int i = 0, n = int(number(3)); i < n; ++i)
                t.transcript.push_back(TerminalEntry::make(text(), text(), text(), text(), static_cast<std::int32_t>(signed_number())));
            return AppState { t };
        }
        case 1: return AppState { AppState::Editor { text(), text(), number(99), coin() } };
        case 2: {
            AppState::Files files;
            FileTab tab;
            tab.path = "/" + text();
            tab.entries = { text(), text() + "/" };
            // Between them the two rows cover each optional field both set and empty: the file has
            // size, mode and time but no last field, and the directory the reverse.
            tab.rows = { FileRow { tab.entries[0], EntryKind::file, number(999), static_cast<std::uint16_t>(number(0777)), number(9), std::nullopt },
                FileRow { tab.entries[1], EntryKind::directory, std::nullopt, std::nullopt, std::nullopt, maybe(text()) } };
            // The type is spelled out because number returns a 64-bit type that need not be
            // std::size_t. With two entries a draw of 2 selects nothing that exists, and
            // files.active below can likewise be one past the two tabs.
            tab.selected = maybe<std::size_t>(number(2));
            tab.history = { tab.path };
            tab.view = coin() ? FileView::grid : FileView::list;
            tab.sort = static_cast<SortKey>(number(3));
            tab.descending = coin();
            tab.query = text();
            tab.searching = coin();
            if (coin())
                tab.rename = Rename { text(), text() };
            tab.scope = static_cast<FileScope>(number(4));
            tab.show_hidden = coin();
            files.tabs = { tab, FileTab { "/" } };
            files.active = number(2);
            return AppState { files };
        }
        case 3: return AppState { AppState::Browser { text() } };
        default: {
            StandInApp app { text(), { text(), text() }, maybe(text()), Status::offline(text()), coin() };
            return AppState { NativeApp::make(coin() ? AppTag::calendar : AppTag::code, std::move(app)) };
        }
        }
    }

private:
    // Both ends are included, so number(4) has five outcomes and number(0) is 0. The many "size -
    // 1" and "1 + number" forms in this class depend on that.
    std::uint64_t number(std::uint64_t most) { return std::uniform_int_distribution<std::uint64_t>(0, most)(m_random); }
    std::int32_t signed_number() { return static_cast<std::int32_t>(m_random()); }
    bool coin() { return number(1) == 1; }
    template <typename T>
    std::optional<T> maybe(T value)
    {
        // The value has been drawn before the coin is tossed, so the generator moves on by the
        // same amount whether the value is kept or dropped.
        return coin() ? std::optional<T>(std::move(value)) : std::nullopt;
    }
    std::string text()
    {
        // Each piece is complete UTF-8, so any joining of them is valid too. Zero to five are
        // joined, repeats allowed, and so empty strings turn up as names, keys and paths.
        static const char* pieces[] = { "a", "Ab9", "/usr/bin", "\xc3\xa9t\xc3\xa9", "\x7f", "\xe2\x80\xa8", "\x01", "\x1f", "\t", "\n",
            "\r", "\b", "\f", "\"", "\\", " ", "\xf0\x9f\x98\x80", "\xe2\x80\xa6" };
        std::string out;
        for (int i = 0, n = int(number(5)); i < n; ++i)
            out += pieces[number(std::size(pieces) - 1)];
        return out;
    }
    hv::scene::Rect rect()
    {
        return hv::scene::Rect { signed_number(), signed_number(), static_cast<std::uint32_t>(m_random()), static_cast<std::uint32_t>(number(900)) };
    }

    std::mt19937_64 m_random;
};

class DesktopRoundTrip : public ::testing::Test {
protected:
    // These two match the tags content() chooses between. The fixture is built before each test
    // body, so both members exist before the first desktop is made or read.
    StandInMember calendar { AppTag::calendar, stand_in_member() };
    StandInMember code { AppTag::code, stand_in_member() };

    std::vector<DesktopState> desktops(int count)
    {
        std::vector<DesktopState> out;
        // Seeds run from 1 and each gets a fresh Maker, so a shorter list is the start of a longer
        // one: the 20 desktops of one test are the first 20 of the 60 in another.
        for (int seed = 1; seed <= count; ++seed)
            out.push_back(Maker(std::uint64_t(seed)).desktop());
        return out;
    }
};

TEST_F(DesktopRoundTrip, WrittenReadAndWrittenAgainByteForByte)
{
    // Indexed by the variant's index, so it needs a slot for each content kind.
    int kinds[5] = {};
    for (const auto& desktop : desktops(60)) {
        auto text = hv::json::to_text(desktop);
        SCOPED_TRACE(text);
        auto read = hv::json::from_text<DesktopState>(text);
        ASSERT_TRUE(read) << read.error().display();
        EXPECT_EQ(*read, desktop);
        EXPECT_EQ(hv::json::to_text(*read), text);

        // Through a value tree, and from the sorted value form, alike.
        auto value = hv::json::from_value<DesktopState>(*hv::json::parse(text));
        ASSERT_TRUE(value) << value.error().display();
        EXPECT_EQ(hv::json::to_text(*value), text);
        // Here the fields come in sorted order instead of the written one, so reading must find
        // them by name and not by place.
        auto sorted = hv::json::from_value<DesktopState>(hv::json::to_value(desktop));
        ASSERT_TRUE(sorted) << sorted.error().display();
        EXPECT_EQ(*sorted, desktop);

        for (auto& [id, window] : desktop.windows)
            ++kinds[window.state.value.index()];
    }
    // Keeps the test honest: if a change to the draws stopped producing some kind, the loop above
    // would pass without having tried it.
    for (int kind : kinds)
        EXPECT_GT(kind, 0);
}

// Every mutable part of a copy is its own: changing the copy leaves the source's text.
TEST_F(DesktopRoundTrip, CopiesShareNothing)
{
    for (auto& source : desktops(20)) {
        const auto before = hv::json::to_text(source);
        DesktopState copy = source;
        for (auto& [id, window] : copy.windows) {
            window.title += "x";
            window.scroll.offsets["changed"] = 1;
            std::visit(
                [](auto& content) {
                    using Content = std::decay_t<decltype(content)>;
                    if constexpr (std::is_same_v<Content, NativeApp>) {
                        // The template keyword is required because content's type depends on the
                        // lambda's argument; without it the < would be read as less-than.
                        content.template record<StandInApp>().items.push_back("more");
                    } else if constexpr (std::is_same_v<Content, AppState::Terminal>) {
                        // The push reaches the list, and flipping the lowest bit of each exit code
                        // reaches the entries that were already there. Either would show in the
                        // source if the copy shared it.
                        content.transcript.push_back(TerminalEntry::make("", "new", "", "", 1));
                        for (auto& entry : content.transcript)
                            entry.exit_code ^= 1;
                    } else if constexpr (std::is_same_v<Content, AppState::Files>) {
                        // content() gives the first tab two rows, so the index is valid, and its
                        // sizes stop at 999, so 12345 is a real change.
                        content.tabs[0].rows[0].size = 12345;
                        content.tabs[0].rename = Rename { "r", "s" };
                    } else {
                        content = Content {};
                    }
                },
                window.state.value);
        }
        if (copy.clipboard && copy.clipboard->image)
            copy.clipboard->image->data[0] ^= 0xff;
        if (copy.clipboard)
            copy.clipboard->paths.push_back("/more");
        // desktop() puts one notice and one bookmark in each desktop, so at(0) does not throw.
        // These two edits also make the copy's text differ when there are no windows or clipboard
        // to change.
        copy.notifications.at(0).seen = !copy.notifications.at(0).seen;
        copy.bookmarks.at(0).title += "x";
        EXPECT_EQ(hv::json::to_text(source), before);
        EXPECT_NE(hv::json::to_text(copy), before);
    }
}

TEST_F(DesktopRoundTrip, DigestIsTheContentsText)
{
    for (const auto& desktop : desktops(30)) {
        for (const auto& [id, window] : desktop.windows) {
            hv::Digest whole;
            whole.write_all(hv::json::to_text(window.state));
            EXPECT_EQ(digest(window.state), whole.finish());
        }
    }

    // Only one exit code changes: the fingerprint changes, and back again.
    AppState::Terminal terminal { "", "$", {}, {}, 0, 0 };
    // About a million characters of output in all, so that the single changed number is a tiny
    // part of a large text.
    for (int i = 0; i < 200; ++i)
        terminal.transcript.push_back(TerminalEntry::make("$", "cmd", std::string(5000, 'o'), "err", 0));
    AppState state { terminal };
    auto first = digest(state);
    // Changed inside the same object that was already fingerprinted, so a result remembered from
    // the first call would be caught. Setting it back must give the first digest again: it depends
    // on the contents, not on what was done to them.
    std::get<AppState::Terminal>(state.value).transcript[117].exit_code = 1;
    EXPECT_NE(digest(state), first);
    std::get<AppState::Terminal>(state.value).transcript[117].exit_code = 0;
    EXPECT_EQ(digest(state), first);
    std::get<AppState::Terminal>(state.value).scroll = 1;
    EXPECT_NE(digest(state), first);
}

// Python's json reads each text, and writes it again compactly without ASCII escapes to
// exactly the same bytes.
TEST_F(DesktopRoundTrip, PythonReadsAndWritesTheSameBytes)
{
    auto path = std::filesystem::temp_directory_path() / ("hv_desktop_texts_" + std::to_string(::getpid()));
    {
        // The inner block closes the file, and so flushes it, before Python opens it. The process
        // id in the name keeps test runs at the same time apart.
        std::ofstream file(path, std::ios::binary);
        for (const auto& desktop : desktops(40))
            file << hv::json::to_text(desktop) << '\n';
    }
    // Line breaks inside strings are escaped in JSON, so each real one ends a text, and [:-1]
    // drops the empty piece after the last. split('\\n') is used because splitlines() would also
    // cut at U+2028, which the texts hold unescaped.
    const std::string script = "import json, sys\n"
                               "texts = open(sys.argv[1], encoding='utf-8').read().split('\\n')[:-1]\n"
                               "same = sum(json.dumps(json.loads(t), separators=(',', ':'), ensure_ascii=False) == t for t in texts)\n"
                               "print(same, len(texts))\n";
    // The script travels in an environment variable, which spares it shell quoting: the shell does
    // not look inside the expanded value again. It must be set before popen, whose shell inherits
    // it. 2>&1 brings a Python traceback into the output shown on failure.
    std::string command = "/usr/bin/python3 -c \"$HV_PEER_SCRIPT\" '" + path.string() + "' 2>&1";
    ::setenv("HV_PEER_SCRIPT", script.c_str(), 1);
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    int status = ::pclose(pipe);
    // Done ahead of the checks below, since a failing ASSERT leaves the test at once and the file
    // would stay behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    // The first number counts texts that came back identical and the second those read, so a short
    // file cannot pass as 39 out of 39.
    EXPECT_EQ(out, "40 40\n");
}

} // namespace
