// Application effects: the budget and order of one call, the file, network and picture
// kinds, with a stand-in web site and a stand-in raster.
#include <gtest/gtest.h>

#include "environment_fixture.hpp"
#include "hv/applications/editor_geometry.hpp"
#include "hv/environment/actor_errors.hpp"
#include "hv/environment/effect_work.hpp"
#include "hv/json/codec.hpp"
#include "hv/scene/scene.hpp"
#include "hv/sdk/service.hpp"

namespace hv::environment {
namespace {

using applications::AppEffect;
using applications::AppEffects;
using protocol::Result;

// Answers 404 for paths ending "/missing", else 200 with "page of {url}"; keeps the
// last request.
class Site final : public sdk::Service {
public:
    // Empty until a first request arrives. It is mutable because the service interface makes
    // handle const, and tests read it through the pointer that World keeps.
    mutable std::optional<protocol::HttpRequest> last;
    std::string_view kind() const override { return "site"; }
    std::uint32_t version() const override { return 1; }
    Result<json::Value> initialize(json::Value, const sdk::ServiceContext&) const override { return json::Value(); }
    Result<protocol::HttpResponse> handle(json::Value&, const sdk::ServiceContext&, const protocol::HttpRequest& request) const override
    {
        // Stored before the status is chosen, so a request answered with 404 can be inspected just
        // like one answered with 200.
        last = request;
        if (request.url.ends_with("/missing"))
            return protocol::HttpResponse::text(404, "not here");
        return protocol::HttpResponse::text(200, "page of " + request.url);
    }
};

// Keeps the size of the last scene it drew and the last pixels it encoded; pictures are
// all white, files beginning "bad" and pixels of the wrong length are refused.
class FakeRaster final : public Raster {
public:
    // Set by both png and pixels and not cleared in between, so a test that needs to know which
    // call drew must use a fresh World.
    mutable std::optional<std::pair<std::uint32_t, std::uint32_t>> drawn;
    mutable std::optional<RasterPixels> encoded;
    std::expected<std::vector<std::uint8_t>, std::string> png(const scene::Scene& scene) const override
    {
        drawn = { scene.width, scene.height };
        return to_bytes("PNG");
    }
    std::expected<RasterPixels, std::string> decode(const std::vector<std::uint8_t>& file) const override
    {
        // The verdict comes from the file's bytes, not its name: "bad bytes" is refused, while
        // "picture" becomes one white pixel of four bytes.
        if (std::string(file.begin(), file.end()).starts_with("bad"))
            return std::unexpected(std::string("not a picture"));
        return RasterPixels { 1, 1, { 255, 255, 255, 255 } };
    }
    std::expected<std::vector<std::uint8_t>, std::string> encode(const RasterPixels& pixels) const override
    {
        // Widening to size_t first keeps the product out of 32-bit arithmetic. A 2 by 3 picture
        // needs 2 * 3 * 4 = 24 bytes; on a mismatch encoded keeps its earlier value.
        if (pixels.rgba.size() != std::size_t(pixels.width) * pixels.height * 4)
            return std::unexpected(std::string("the pixels do not fill the picture"));
        encoded = pixels;
        return to_bytes("PNG");
    }
    std::expected<RasterPixels, std::string> pixels(const scene::Scene& scene) const override
    {
        drawn = { scene.width, scene.height };
        return RasterPixels { scene.width, scene.height, std::vector<std::uint8_t>(std::size_t(scene.width) * scene.height * 4, 255) };
    }
};

struct World {
    std::shared_ptr<Site> site = std::make_shared<Site>();
    Environment environment = make(site);
    std::string id;
    std::shared_ptr<FakeRaster> raster = std::make_shared<FakeRaster>();

    // The defaults grant three action families and no observations. Tests about refusals pass a
    // shorter action list, and the screenshot tests add "pixels.v1" as an observation.
    explicit World(std::vector<std::string> actions = { "terminal.v1", "browser.v1", "application.v1" },
        std::vector<std::string> observations = {})
    {
        id = *environment.environment(testing::config({ "ubu" }, std::move(actions), std::move(observations)));
        environment.set_raster(raster);
    }

    // Static because it runs while World's members are still being initialized. It moves its own
    // copy of the pointer into the registry; World's copy points to the same service, so a test
    // sees what the environment's requests left in it.
    static Environment make(std::shared_ptr<Site> site)
    {
        auto definition = testing::definition({ { { "ubu", "virtual-ubuntu" } } });
        testing::add_site(definition, "ubu", "site");
        sdk::Registry registry;
        HV_MUST(registry.register_service(std::move(site)));
        return testing::build(definition, std::move(registry));
    }

    // One run is one call and therefore one effect budget; a test that needs more effects than
    // that has to split them over several runs.
    Result<void> run(AppEffects effects) { return environment.effects(id, "ubu", "agent", std::move(effects)); }
    // The message the call fails with, or "" when it succeeds.
    std::string failure(AppEffects effects)
    {
        auto result = run(std::move(effects));
        return result ? std::string() : result.error().message;
    }
    // Looks in the computer's file tree directly, so the check spends no effect and needs no
    // grant.
    bool exists(const std::string& path) const
    {
        return (*environment.kernel().computer("ubu"))->vfs.lookup(path, false).has_value();
    }
    // Returns a reference to live state, so a value to be compared after a later call must be
    // copied first. at() throws if the session or machine is absent.
    const applications::DesktopState& desktop() const { return environment.sessions().at(id).machines.at("ubu").desktop; }
    // Puts a terminal window of this id on the desktop.
    void add_terminal(std::uint64_t window)
    {
        // The state has to hold the Terminal alternative, because the tests read the transcript
        // back with std::get, which throws for any other kind. emplace leaves an existing window
        // of the same id untouched.
        applications::Window terminal;
        terminal.id = window;
        terminal.app_id = "w";
        terminal.state = { applications::AppState::Terminal {} };
        HV_MUST(environment.machine_mut(id, "ubu"))->desktop.windows.emplace(window, std::move(terminal));
    }
};

// Numbers the folders from 0, so folders(64, "/tmp/a") ends with /tmp/a63 and the last name tells
// how far a call got. A count of zero gives an empty list.
AppEffects folders(int count, std::string prefix = "/tmp/d")
{
    AppEffects effects;
    for (int i = 0; i < count; ++i)
        effects.push_back(AppEffect::CreateDirectory { prefix + std::to_string(i) });
    return effects;
}

TEST(Effects, SixtyFourRunAndTheNextFailsTheCall)
{
    World w;
    ASSERT_TRUE(w.run({}));
    // A full 64 pass here, and the next call again gets through 64 before it fails, so the budget
    // belongs to the call and not to the session.
    ASSERT_TRUE(w.run(folders(64, "/tmp/a")));
    EXPECT_TRUE(w.exists("/tmp/a63"));

    auto failed = w.run(folders(65));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, "invalid");
    EXPECT_EQ(failed.error().message, "application effect budget exceeded");
    // Effects that ran before the budget ended are not undone: d0 to d63 stay although the call as
    // a whole reports a failure.
    EXPECT_TRUE(w.exists("/tmp/d63"));
    EXPECT_FALSE(w.exists("/tmp/d64"));

    // Pasting text does nothing but still counts.
    auto effects = folders(63, "/tmp/p");
    // The 63 folders and this paste make 64, which leaves the folder behind it as the 65th effect.
    // Were the paste free, that folder would be created and the call would succeed.
    effects.push_back(AppEffect::PasteText { 0 });
    effects.push_back(AppEffect::CreateDirectory { "/tmp/after-paste" });
    ASSERT_FALSE(w.run(std::move(effects)));
    EXPECT_TRUE(w.exists("/tmp/p62"));
    EXPECT_FALSE(w.exists("/tmp/after-paste"));
}

// Ten effects whose results ask for six more each: the ten run, then the follow-ups in
// the order they were asked for, until the budget ends the call at the 55th of them.
TEST(Effects, FollowUpsQueueBehindAndShareTheBudget)
{
    std::vector<std::string> ran;
    // Drives the queue with a callback in place of the environment, so order and budget are seen
    // without touching a file system. The callback's returned effects are the follow-ups.
    auto result = run_effect_queue(folders(10, "/i"), [&](AppEffect& effect) -> Result<AppEffects> {
        const auto& path = std::get<AppEffect::CreateDirectory>(effect.value).path;
        ran.push_back(path);
        if (!path.starts_with("/i"))
            return AppEffects {};
        return folders(6, path + "/f");
    });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, "invalid");
    EXPECT_EQ(result.error().message, "application effect budget exceeded");
    ASSERT_EQ(ran.size(), 64u);
    EXPECT_EQ(ran[9], "/i9");
    // The first follow-up comes after all ten originals. If follow-ups ran at once, /i0/f0 would
    // already be at index 1.
    EXPECT_EQ(ran[10], "/i0/f0");
    // Each original asks for six, so /i0 fills indexes 10 to 15 and /i1 begins at 16. Index 63 is
    // 53 places past the first follow-up, and 53 = 8 * 6 + 5 gives /i8/f5.
    EXPECT_EQ(ran[16], "/i1/f0");
    EXPECT_EQ(ran[63], "/i8/f5"); // the 54th follow-up; the 55th never runs
}

TEST(Effects, RequestsAreCheckedWhenTheirTurnComes)
{
    struct Case {
        const char* method;
        const char* url;
        std::string message;
    };
    // The lower-case "get" is refused, so method names are matched with their case. The second
    // case has a good method and fails on the empty URL alone.
    for (const auto& c : { Case { "get", "http://site.test/", "unsupported application method get" },
             Case { "POST", "", "application request needs a URL" } }) {
        SCOPED_TRACE(c.method);
        World w;
        // The bad request sits between two folders. If the whole list were checked before anything
        // ran, /tmp/before would be missing as well; as it is, earlier effects stay and later ones
        // are dropped.
        auto result = w.run({ AppEffect::CreateDirectory { "/tmp/before" }, AppEffect::Http { "t", c.method, c.url, "", 0 },
            AppEffect::CreateDirectory { "/tmp/after" } });
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, "invalid");
        EXPECT_EQ(result.error().message, c.message);
        EXPECT_TRUE(w.exists("/tmp/before"));
        EXPECT_FALSE(w.exists("/tmp/after"));
    }
}

TEST(Effects, GrantsComeFirst)
{
    // With the application grant alone, effects may be submitted, but each kind below needs a
    // further grant for the network or for commands.
    World w({ "application.v1" });
    struct Case {
        AppEffect effect;
        std::string message;
    };
    std::vector<Case> cases {
        { AppEffect::Http { "t", "GET", "http://site.test/", "", 0 }, "network application interaction is not permitted" },
        { AppEffect::Download { "http://site.test/a.txt" }, "network access is not permitted" },
        { AppEffect::RunInTerminal { "mkdir /tmp/ran", 0 }, "command execution is not permitted" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto result = w.run({ std::move(c.effect) });
        ASSERT_FALSE(result);
        // No window is added in this test, yet the request and the command fail with "denied" and
        // not with a missing window, so the grant is looked at before the window.
        EXPECT_EQ(result.error().code, "denied");
        EXPECT_EQ(result.error().message, c.message);
    }
    EXPECT_FALSE(w.exists("/tmp/ran"));
    EXPECT_FALSE(w.exists("/home/ana/Downloads/a.txt"));
}

// Each folder's entries come together, then its subfolders' in name order.
TEST(Effects, ListTreeWalksDepthFirstAndSkipsToolFolders)
{
    World w;
    // Missing parent folders are made along the way: /tmp/p and /tmp/p/src exist only through the
    // deeper paths. The tool folders get a child each so that entering them would show in the
    // listing.
    ASSERT_TRUE(w.run({ AppEffect::CreateDirectory { "/tmp/p/src/deep/deeper" }, AppEffect::CreateDirectory { "/tmp/p/node_modules/m" },
        AppEffect::CreateDirectory { "/tmp/p/.git/objects" }, AppEffect::CreateFile { "/tmp/p/src/a.c" },
        AppEffect::CreateFile { "/tmp/p/z.txt" } }));
    // The first star unwraps the lookup's result, the second follows the pointer to the computer.
    const auto& computer = **w.environment.kernel().computer("ubu");
    struct Case {
        std::uint32_t depth;
        std::vector<std::string> listing;
    };
    // Depth 1 lists the start folder alone; depth 3 adds src and src/deep. Paths are relative to
    // the start folder and folders end in a slash. z.txt precedes src/a.c because a folder is
    // listed whole before its subfolders are entered. The tool folders are named, but "m" and
    // "objects" do not appear.
    for (const auto& c : { Case { 1, { ".git/", "node_modules/", "src/", "z.txt" } },
             Case { 3, { ".git/", "node_modules/", "src/", "z.txt", "src/a.c", "src/deep/", "src/deep/deeper/" } } }) {
        SCOPED_TRACE(c.depth);
        auto listing = list_tree(computer, "/tmp/p/", c.depth);
        ASSERT_TRUE(listing);
        EXPECT_EQ(*listing, c.listing);
    }
    EXPECT_EQ(list_tree(computer, "/nowhere", 2).error(), "folder not found");
    EXPECT_EQ(list_tree(computer, "/tmp/p/z.txt", 2).error(), "not a folder");
}

TEST(Effects, ListTreeStopsAfter4001Entries)
{
    World w;
    ASSERT_TRUE(w.run({ AppEffect::CreateDirectory { "/tmp/many" } }));
    // 70 batches of 60 make 4200 distinct files, f0 to f4199, which is more than the listing
    // returns. Each batch stays below the 64 effects one call may run.
    for (int batch = 0; batch < 70; ++batch) {
        AppEffects some;
        for (int i = 0; i < 60; ++i)
            some.push_back(AppEffect::CreateFile { "/tmp/many/f" + std::to_string(batch * 60 + i) });
        ASSERT_TRUE(w.run(std::move(some)));
    }
    auto listing = list_tree(**w.environment.kernel().computer("ubu"), "/tmp/many", 1);
    // Reaching the limit is not an error: the caller gets a shortened list and has to infer the
    // cut from its size.
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->size(), 4001u);
}

TEST(Effects, ReadFilesKeepsToItsLimits)
{
    World w;
    auto& kernel = w.environment.kernel();
    std::vector<std::string> paths;
    for (int i = 0; i < 600; ++i)
        paths.push_back("/tmp/missing" + std::to_string(i));
    auto many = read_files(kernel, "ubu", paths);
    // Of 600 paths the first 512 get an entry and the other 88 get none, not even an error, so a
    // caller cannot expect one answer per path.
    ASSERT_EQ(many.size(), 512u);
    // A file that cannot be read still takes its place in the list, carrying the kernel's error as
    // actor_error words it for the actor.
    EXPECT_EQ(many[0].second.error(), actor_error(kernel.read_file("ubu", "/tmp/missing0").error()).message);

    // Each file is 3 MiB. Two together, 6 MiB, are read; the third would bring the sum to 9 MiB
    // and is refused although it is no larger than the first. The limit met here is therefore on
    // the total, and the order of the paths decides which file loses.
    std::string big(3 * 1024 * 1024, 'x');
    for (const auto* path : { "/tmp/b1", "/tmp/b2", "/tmp/b3" })
        ASSERT_TRUE(kernel.write_file("ubu", "agent", path, to_bytes(big)));
    // A zero byte marks the file as binary even between plain letters.
    ASSERT_TRUE(kernel.write_file("ubu", "agent", "/tmp/zero", Bytes { 'a', 0, 'b' }));
    // 0xE9 opens a three-byte UTF-8 sequence, so alone it is malformed. It contains no zero byte
    // and thus gets the encoding message, not the binary one.
    ASSERT_TRUE(kernel.write_file("ubu", "agent", "/tmp/latin1", Bytes { 0xE9 }));
    auto read = read_files(kernel, "ubu", { "/tmp/zero", "/tmp/latin1", "/tmp/b1", "/tmp/b2", "/tmp/b3" });
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[0].second.error(), "the file is binary");
    EXPECT_EQ(read[1].second.error(), "the file is not UTF-8 text");
    EXPECT_EQ(read[2].second.value().size(), big.size());
    EXPECT_EQ(read[3].second.value().size(), big.size());
    EXPECT_EQ(read[4].second.error(), "the file is too large to open");
}

TEST(Effects, DownloadNames)
{
    struct Case {
        std::string url;
        std::string name;
    };
    // The name is the last path segment without query and fragment. Percent signs are dropped, not
    // decoded, so "q3%20final.pdf" becomes "q320final.pdf". With no path the host serves as the
    // name; a dot file or a segment with nothing usable gives the host plus ".page", and a host
    // with nothing usable gives "download.page". Long names are cut to 96 characters, and accented
    // letters survive.
    for (const auto& c : {
             Case { "http://site.test/docs/q3%20final.pdf?x=1#top", "q320final.pdf" },
             Case { "https://site.test", "site.test" },
             Case { "https://site.test/", "site.test" },
             Case { "http://site.test/.env", "site.test.page" },
             Case { "http://site.test/%%%", "site.test.page" },
             Case { "http://%%/", "download.page" },
             Case { "http://site.test/" + std::string(200, 'a'), std::string(96, 'a') },
             Case { "http://site.test/r\xC3\xA9sum\xC3\xA9_1.txt", "r\xC3\xA9sum\xC3\xA9_1.txt" },
         }) {
        EXPECT_EQ(download_name(c.url), c.name) << c.url;
    }
}

TEST(Effects, DownloadsNeverReplaceAFileAndSkipErrorPages)
{
    World w;
    ASSERT_TRUE(w.run({ AppEffect::Download { "http://site.test/report.pdf" } }));
    // The same address yields the same name, so the second file gets " (1)" in front of its
    // extension and the first one remains.
    ASSERT_TRUE(w.run({ AppEffect::Download { "http://site.test/report.pdf" } }));
    EXPECT_TRUE(w.exists("/home/ana/Downloads/report.pdf"));
    EXPECT_TRUE(w.exists("/home/ana/Downloads/report (1).pdf"));
    ASSERT_EQ(w.desktop().downloads.size(), 2u);
    // The newest download is at the front of the list.
    EXPECT_EQ(w.desktop().downloads[0].name, "report (1).pdf");
    auto bytes = *w.environment.kernel().read_file("ubu", "/home/ana/Downloads/report (1).pdf");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "page of http://site.test/report.pdf");

    auto missing = w.run({ AppEffect::Download { "http://site.test/missing" } });
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, "invalid");
    // The site did answer, so this failure comes from the status and not from the request. The
    // error page is neither written to a file nor added to the download list.
    EXPECT_EQ(missing.error().message, "download failed with status 404");
    EXPECT_FALSE(w.exists("/home/ana/Downloads/missing"));
    EXPECT_EQ(w.desktop().downloads.size(), 2u);
}

TEST(Effects, RasterizedTextIsOneLineHigh)
{
    struct Case {
        std::uint16_t size;
        std::uint32_t height;
    };
    // The height follows the font size only within bounds: 12 gives 22, while 1000 gives 604, less
    // than the size itself. The newline in the text adds no height.
    for (const auto& c : { Case { 3, 13 }, Case { 12, 22 }, Case { 1000, 604 } }) {
        SCOPED_TRACE(c.size);
        // A fresh World per case, so drawn cannot be left over from the previous size.
        World w;
        // No window takes the mask here; the drawing is what counts.
        auto result = w.run({ AppEffect::RasterizeText { "Hi\nthere", 99, c.size } });
        ASSERT_FALSE(result);
        // The window is looked up after the drawing, which is why drawn is set even though the
        // call fails.
        EXPECT_EQ(result.error().message, "window not found");
        ASSERT_TRUE(w.raster->drawn);
        EXPECT_EQ(w.raster->drawn->second, c.height);
        EXPECT_GT(w.raster->drawn->first, 4u);
    }
}

TEST(Effects, ClipboardLimits)
{
    World w;
    // Exactly 1 MiB is still accepted; one byte more is refused, and the clipboard keeps the
    // earlier text, as the leading 'a' shows.
    ASSERT_TRUE(w.run({ AppEffect::CopyText { std::string(1'048'576, 'a') } }));
    EXPECT_EQ(w.desktop().clipboard_text->size(), 1'048'576u);
    auto too_long = w.run({ AppEffect::CopyText { std::string(1'048'577, 'b') } });
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.error().message, "the selection is too large to copy");
    EXPECT_EQ(w.desktop().clipboard_text->front(), 'a');

    // 4096 * 4096 * 4 = 67,108,864 bytes is the largest picture tried and it passes. Copying a
    // picture leaves no file paths on the clipboard.
    ASSERT_TRUE(w.run({ AppEffect::CopyImage { std::vector<std::uint8_t>(4096u * 4096u * 4u, 7), 0, 4096, 4096 } }));
    ASSERT_TRUE(w.desktop().clipboard && w.desktop().clipboard->image);
    EXPECT_EQ(w.desktop().clipboard->image->width, 4096u);
    EXPECT_TRUE(w.desktop().clipboard->paths.empty());
    // The pixel list is empty here, yet the message is about size: the dimensions are judged
    // before the byte count.
    auto too_big = w.run({ AppEffect::CopyImage { {}, 0, 4097, 4096 } });
    ASSERT_FALSE(too_big);
    EXPECT_EQ(too_big.error().message, "that is too large to copy");
    // One pixel needs four bytes and gets three. After both refusals the clipboard still holds the
    // 4096-wide picture.
    auto mismatched = w.run({ AppEffect::CopyImage { std::vector<std::uint8_t>(3, 0), 0, 1, 1 } });
    ASSERT_FALSE(mismatched);
    EXPECT_EQ(mismatched.error().code, "invalid");
    EXPECT_EQ(w.desktop().clipboard->image->width, 4096u);
}

// An extension family that dispatches itself again: nesting stops at 16 levels.
class Recurse final : public ActionFamily {
public:
    // Keeps the highest level seen and does not reset itself, so a test sets it to 0 between runs.
    mutable int deepest = 0;
    std::uint32_t version() const override { return 1; }
    Result<json::Value> dispatch(Environment& environment, std::string_view actor, const protocol::ActionEnvelope& action) const override
    {
        // The payload carries the depth: the outer dispatch sends 0 and is level 1, which sends 1,
        // and so on. Level 16 still gets here; the dispatch it makes is refused before reaching
        // the family, and that error returns through all the levels.
        auto level = action.payload.as_unsigned() + 1;
        deepest = std::max<int>(deepest, int(level));
        auto again = protocol::ActionEnvelope::make("recurse.v1", "again", action.machine, json::Value(level));
        // dispatch is not told the session, so the id is written out and must match the one World
        // was given for the nesting to stay in the same session.
        return environment.dispatch("session-0", actor, again);
    }
};

TEST(Effects, NestingIsBounded)
{
    World w;
    auto family = std::make_shared<Recurse>();
    // The key must equal the family name in the envelope, or the dispatch would not find this
    // object.
    w.environment.action_families().emplace("recurse.v1", family);
    auto result = w.environment.dispatch(w.id, "agent",
        protocol::ActionEnvelope::make("recurse.v1", "again", "ubu", json::Value(std::uint64_t(0))));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "actions nest too deeply");
    EXPECT_EQ(family->deepest, 16);
    // The count unwinds: the next dispatch starts from the bottom again.
    family->deepest = 0;
    // If the refused run had left the count raised, this one would stop at a lower level than 16.
    ASSERT_FALSE(w.environment.dispatch(w.id, "agent",
        protocol::ActionEnvelope::make("recurse.v1", "again", "ubu", json::Value(std::uint64_t(0)))));
    EXPECT_EQ(family->deepest, 16);
}

} // namespace
} // namespace hv::environment

namespace hv::environment {
namespace {

TEST(Effects, TerminalCommandsReachTheirWindow)
{
    World w;
    w.add_terminal(5);
    // A copy, because the command below changes the desktop's prompt.
    std::string before = w.desktop().prompt;
    ASSERT_TRUE(w.run({ AppEffect::RunInTerminal { "cd /tmp && echo here", 5 } }));
    const auto& terminal = std::get<applications::AppState::Terminal>(w.desktop().windows.at(5).state.value);
    ASSERT_EQ(terminal.transcript.size(), 1u);
    // The entry keeps the prompt the command was typed at, while the desktop's prompt has already
    // moved on with the cd.
    EXPECT_EQ(terminal.transcript[0].prompt, before);
    EXPECT_NE(w.desktop().prompt, before);
    EXPECT_NE(w.desktop().prompt.find("/tmp"), std::string::npos);
    EXPECT_EQ(w.environment.sessions().at(w.id).machines.at("ubu").terminal.find("stdout")->as_string(), "here\n");

    // A command that clears the screen empties the transcript; prompt and value follow it.
    ASSERT_TRUE(w.run({ AppEffect::RunInTerminal { "cd / && clear", 5 } }));
    EXPECT_TRUE(std::get<applications::AppState::Terminal>(w.desktop().windows.at(5).state.value).transcript.empty());
    EXPECT_EQ(w.desktop().prompt.find("/tmp"), std::string::npos);
    EXPECT_TRUE(w.environment.sessions().at(w.id).machines.at("ubu").terminal.find("clear")->as_bool());

    // A command for a window that is no terminal has still run; the call fails.
    auto wrong = w.run({ AppEffect::RunInTerminal { "mkdir /tmp/ran", 9 } });
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message, "window not found");
    EXPECT_TRUE(w.exists("/tmp/ran"));
}

TEST(Effects, FailedListingsByWindowKind)
{
    World w;
    w.add_terminal(5);
    // Run straight on the kernel. The agent creates the folder and then takes away every
    // permission on it, its own included.
    ASSERT_TRUE(w.environment.kernel().execute("ubu", "agent", "mkdir /tmp/locked && chmod 000 /tmp/locked"));
    struct Case {
        const char* path;
        std::uint64_t window;
        std::string code;
        std::string message;
    };
    // The first case has two faults, a missing window and a missing folder, and reports the
    // window. With the terminal window present the listing's own failure becomes the call's error,
    // and a missing folder is told apart from a forbidden one.
    for (const auto& c : { Case { "/nowhere", 9, "invalid", "window not found" },
             Case { "/nowhere", 5, "not_found", "directory" },
             Case { "/tmp/locked", 5, "denied", "directory access denied" } }) {
        SCOPED_TRACE(c.path);
        auto result = w.run({ AppEffect::ListDirectory { c.path, c.window, 0 } });
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, c.code);
        EXPECT_EQ(result.error().message, c.message);
    }
}

} // namespace
} // namespace hv::environment

namespace hv::environment {
namespace {

// Every failed read gives "<missing>", whatever its cause, so it can be told from an empty file,
// which gives "".
std::string read_text(const World& w, const std::string& path)
{
    auto bytes = w.environment.kernel().read_file("ubu", path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

TEST(Effects, BackgroundCommandOutcomes)
{
    World w;
    const auto& computer = **w.environment.kernel().computer("ubu");
    auto prompt_in = [&](const char* folder) { return applications::shell_prompt("ana", "ubu", folder, computer.dialect); };

    // A blank line runs nothing: the folder and its prompt only.
    auto blank = background_command(w.environment, w.id, "ubu", "agent", "/tmp/", " \t\n");
    ASSERT_TRUE(blank) << blank.error().message;
    EXPECT_EQ(blank->folder, "/tmp");
    EXPECT_EQ(blank->prompt, prompt_in("/tmp"));
    EXPECT_FALSE(blank->entry);
    EXPECT_TRUE(w.environment.sessions().at(w.id).machines.at("ubu").terminal.is_null());

    // A command that ran: its entry, the folder it ended in and the result as the
    // terminal value; the computer's own folder and the desktop's prompt stay.
    std::string desktop_prompt = w.desktop().prompt;
    std::string cwd = computer.cwd;
    auto ran = background_command(w.environment, w.id, "ubu", "agent", "/tmp",
        "mkdir -p bg/sub && cd bg/sub && echo hi && echo oops >&2");
    ASSERT_TRUE(ran) << ran.error().message;
    ASSERT_TRUE(ran->entry);
    // The entry's prompt shows the folder the command started in; the outcome's prompt shows the
    // one it ended in, ready for the next command.
    EXPECT_EQ(ran->entry->prompt, prompt_in("/tmp"));
    EXPECT_EQ(ran->entry->stdout_text, "hi\n");
    EXPECT_EQ(ran->entry->stderr_text, "oops\n");
    EXPECT_EQ(ran->entry->exit_code, 0);
    EXPECT_EQ(ran->folder, "/tmp/bg/sub");
    EXPECT_EQ(ran->prompt, prompt_in("/tmp/bg/sub"));
    EXPECT_FALSE(ran->clear);
    EXPECT_EQ(w.environment.sessions().at(w.id).machines.at("ubu").terminal.find("stdout")->as_string(), "hi\n");
    EXPECT_EQ((*w.environment.kernel().computer("ubu"))->cwd, cwd);
    EXPECT_EQ(w.desktop().prompt, desktop_prompt);

    // Delivered through an effect: only the code editor takes it, after the run.
    w.add_terminal(5);
    // Window 5 is a terminal, so delivery fails, but the touched file shows that the command ran
    // before the window's kind mattered.
    EXPECT_EQ(w.failure({ AppEffect::RunShell { "term:0", "/tmp", "touch /tmp/from-shell", 5 } }), "window is not Visual Studio Code");
    EXPECT_TRUE(w.exists("/tmp/from-shell"));
}

// A command the kernel refuses, or that the actor may not run, reaches the window as a
// failed entry; nothing ran.
TEST(Effects, RefusedBackgroundCommandsGiveFailedEntries)
{
    struct Case {
        std::vector<std::string> actions;
        const char* folder;
        std::string stderr_text;
    };
    // In the first case the grant is there and the folder is not; in the second the folder exists
    // and the command grant is missing.
    for (const auto& c : { Case { { "terminal.v1" }, "/nowhere", "shell: action failed\n" },
             Case { { "application.v1" }, "/tmp", "shell: action is not permitted\n" } }) {
        SCOPED_TRACE(c.folder);
        World w(c.actions);
        auto refused = background_command(w.environment, w.id, "ubu", "agent", c.folder, "touch /tmp/ran");
        // The refusal does not fail this call. It is written into the entry as stderr text with
        // exit code 1, so callers must read the entry to learn of it.
        ASSERT_TRUE(refused);
        ASSERT_TRUE(refused->entry);
        auto prompt = applications::shell_prompt("ana", "ubu", c.folder, (*w.environment.kernel().computer("ubu"))->dialect);
        EXPECT_EQ(refused->folder, c.folder);
        EXPECT_EQ(refused->prompt, prompt);
        EXPECT_EQ(refused->entry->prompt, prompt);
        EXPECT_EQ(refused->entry->command, "touch /tmp/ran");
        EXPECT_EQ(refused->entry->stdout_text, "");
        EXPECT_EQ(refused->entry->stderr_text, c.stderr_text);
        EXPECT_EQ(refused->entry->exit_code, 1);
        EXPECT_FALSE(w.exists("/tmp/ran"));
        // A refused command leaves the session's terminal value alone; it stays null because
        // nothing ran before.
        EXPECT_TRUE(w.environment.sessions().at(w.id).machines.at("ubu").terminal.is_null());
    }
}

// Without the application grant the machine has no look, and its screen is one page.
TEST(Effects, ScreenshotsNeverReplaceEachOther)
{
    World w({ "terminal.v1" }, { "pixels.v1" });
    // The file name is built from the kernel's tick, so two shots in one call want the same name
    // and the second gets " (1)". The name is reused for the later shots and for another World,
    // which relies on the tick being the same there.
    auto shot_name = "screen-" + std::to_string(w.environment.kernel().tick());
    ASSERT_TRUE(w.run({ AppEffect::Screenshot { "" }, AppEffect::Screenshot { "" } }));
    EXPECT_EQ(read_text(w, "/home/ana/Pictures/" + shot_name + ".png"), "PNG");
    EXPECT_EQ(read_text(w, "/home/ana/Pictures/" + shot_name + " (1).png"), "PNG");
    ASSERT_TRUE(w.raster->drawn);
    EXPECT_EQ(*w.raster->drawn, HV_MUST(w.environment.screen_size(w.id, "ubu")));
    ASSERT_EQ(w.desktop().notifications.size(), 1u); // the newer notice of the same title replaces the older
    const auto& notice = w.desktop().notifications.front();
    EXPECT_EQ(notice.app, "screenshot");
    EXPECT_EQ(notice.title, "Screenshot saved");
    EXPECT_EQ(notice.body, "/home/ana/Pictures/" + shot_name + " (1).png");
    EXPECT_EQ(notice.action, "shell:launch:files");

    // A given path is taken as a folder, which is created if absent; an empty path means the
    // Pictures folder.
    ASSERT_TRUE(w.run({ AppEffect::Screenshot { "/tmp/shots/" } }));
    EXPECT_EQ(read_text(w, "/tmp/shots/" + shot_name + ".png"), "PNG");

    w.environment.set_raster(nullptr);
    // Without a raster the effect fails before it creates the target folder. The same holds below
    // for an actor without the pixel grant.
    EXPECT_EQ(w.failure({ AppEffect::Screenshot { "/tmp/none" } }), "this build has no rasterizer to capture with");
    EXPECT_FALSE(w.exists("/tmp/none"));

    // A machine with a look captures its desktop.
    World desktop({ "application.v1" }, { "pixels.v1" });
    ASSERT_TRUE(desktop.run({ AppEffect::Screenshot { "" } }));
    EXPECT_EQ(read_text(desktop, "/home/ana/Pictures/" + shot_name + ".png"), "PNG");
    ASSERT_TRUE(desktop.raster->drawn);
    EXPECT_EQ(*desktop.raster->drawn, (std::pair<std::uint32_t, std::uint32_t> { 1280, 800 }));

    World blind({ "terminal.v1" });
    auto refused = blind.run({ AppEffect::Screenshot { "/tmp/blind" } });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "denied");
    EXPECT_EQ(refused.error().reason, "pixels_not_granted");
    EXPECT_FALSE(blind.exists("/tmp/blind"));
}

TEST(Effects, PicturesLoadedFromFiles)
{
    World w;
    auto& kernel = w.environment.kernel();
    ASSERT_TRUE(kernel.write_file("ubu", "agent", "/tmp/a.png", to_bytes("picture")));
    ASSERT_TRUE(kernel.write_file("ubu", "agent", "/tmp/bad.png", to_bytes("bad bytes")));

    auto loaded = load_picture(kernel, w.raster.get(), "ubu", "/tmp/a.png");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width, 1u);
    EXPECT_EQ(loaded->rgba.size(), 4u);
    struct Case {
        const Raster* raster;
        const char* path;
        std::string message;
    };
    // The first case names a readable file, so the absent raster is its sole cause of failure. The
    // other two fail at reading and at decoding, and each passes on the message of the step that
    // failed.
    for (const auto& c : { Case { nullptr, "/tmp/a.png", "this build cannot decode images" },
             Case { w.raster.get(), "/tmp/none.png", actor_error(kernel.read_file("ubu", "/tmp/none.png").error()).message },
             Case { w.raster.get(), "/tmp/bad.png", "not a picture" } }) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(load_picture(kernel, c.raster, "ubu", c.path).error(), c.message);
    }
}

TEST(Effects, PicturesSavedAsFiles)
{
    World w;
    // The file is written before the window is told; no window here takes pictures.
    std::vector<std::uint8_t> pixels(2 * 3 * 4, 9);
    EXPECT_EQ(w.failure({ AppEffect::SaveImage { "/tmp/out.png", pixels, 99, 2, 3 } }), "window not found");
    EXPECT_EQ(read_text(w, "/tmp/out.png"), "PNG");
    ASSERT_TRUE(w.raster->encoded);
    EXPECT_EQ(w.raster->encoded->width, 2u);
    EXPECT_EQ(w.raster->encoded->height, 3u);
    EXPECT_EQ(w.raster->encoded->rgba, pixels);

    // Three bytes instead of 24. The encoder's message wins over the missing window 99, and no
    // file appears, so encoding comes before both the write and the delivery.
    auto refused = w.run({ AppEffect::SaveImage { "/tmp/short.png", { 1, 2, 3 }, 99, 2, 3 } });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "invalid");
    EXPECT_EQ(refused.error().message, "the pixels do not fill the picture");
    EXPECT_FALSE(w.exists("/tmp/short.png"));

    w.environment.set_raster(nullptr);
    EXPECT_EQ(w.failure({ AppEffect::SaveImage { "/tmp/none.png", pixels, 99, 2, 3 } }), "this build cannot encode images");
    EXPECT_FALSE(w.exists("/tmp/none.png"));
}

TEST(Effects, ApplicationRequestsCarryOneJsonHeader)
{
    World w;
    w.add_terminal(5);
    // The answer (a 404 too) goes to the window's response method, which only native
    // applications have.
    for (const char* url : { "http://site.test/api", "http://site.test/missing" }) {
        SCOPED_TRACE(url);
        // Delivery to a terminal window fails after the request has gone out, so the site's record
        // can be checked although the call reports an error.
        auto answered = w.run({ AppEffect::Http { "t", "PATCH", url, R"({"a":1})", 5 } });
        ASSERT_FALSE(answered);
        EXPECT_EQ(answered.error().message, "window is not a native application");
        ASSERT_TRUE(w.site->last);
        EXPECT_EQ(w.site->last->method, "PATCH");
        // The World is shared by both rounds, so this comparison also proves that last is from the
        // present request and not the one before.
        EXPECT_EQ(w.site->last->url, url);
        EXPECT_EQ(std::string(w.site->last->body.begin(), w.site->last->body.end()), R"({"a":1})");
        ASSERT_EQ(w.site->last->headers.size(), 1u);
        EXPECT_EQ(w.site->last->headers.begin()->first, "content-type");
        EXPECT_EQ(w.site->last->headers.begin()->second, "application/json");
    }
}

TEST(Effects, DebuggerFailuresReachTheWindowInPublicWords)
{
    World w;
    auto& kernel = w.environment.kernel();
    // Nothing is being debugged in this World, so the kernel refuses the request and there are two
    // wordings of one failure to compare.
    script_host::records::Request resume { script_host::records::Request::Resume { 4, script_host::records::StepKind::Over } };
    auto internal = kernel.debug("ubu", "agent", resume);
    ASSERT_FALSE(internal);
    auto answer = debug_answer(kernel, "ubu", "agent", resume);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "invalid action");
    // The window's text must differ from the kernel's own message, which would otherwise leak
    // internal wording to the application.
    EXPECT_NE(answer.error(), internal.error().message);
}

TEST(Effects, PastedPicturesComeFromTheClipboard)
{
    World w;
    // An empty clipboard is told to the window as a failure; the window must exist.
    EXPECT_EQ(w.failure({ AppEffect::PasteImage { 99 } }), "window not found");
    ASSERT_TRUE(w.run({ AppEffect::CopyImage { { 1, 2, 3, 4 }, 0, 1, 1 } }));
    EXPECT_EQ(w.failure({ AppEffect::PasteImage { 99 } }), "window not found");
    // Pasting reads the clipboard without consuming it, so the picture is still there after a
    // failed paste.
    EXPECT_EQ(w.desktop().clipboard->image->data, (std::vector<std::uint8_t> { 1, 2, 3, 4 }));
}

} // namespace
} // namespace hv::environment
