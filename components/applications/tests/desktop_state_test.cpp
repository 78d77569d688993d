// The desktop state's JSON form: exact texts, the defaults and omissions of its keys,
// windows keyed by id, and one table of reads through every record it holds.
#include <gtest/gtest.h>

#include <string>

#include "hv/applications/desktop_state.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/testing.hpp"

namespace {

using hv::applications::DesktopState;
using hv::applications::FileView;
using hv::json::testing::Case;
using hv::json::testing::round_trip;
using hv::json::testing::round_trip_value;

// A fresh desktop written: the 29 keys that are never left out.
const std::string fresh_text = R"({"windows":{},"focused":null,"next_id":0,"launcher_open":false,"panel":null,"search":"",)"
                               R"("maximized":false,"stacking":[],"pointer_capture":null,"home":"","prompt":"","clock_us":0,)"
                               R"("desktop_selection":null,"settings":{"brightness":80,"volume":60,"wifi":true,"bluetooth":true,)"
                               R"("airplane_mode":false,"do_not_disturb":false,"night_light":false,"dark_mode":false,)"
                               R"("rotation_lock":false,"flashlight":false,"battery_saver":false,"hotspot":false,"word_wrap":false},)"
                               R"("screen":"active","panel_month":0,"keyboard":{"shift":"off","plane":"letters"},"clipboard":null,)"
                               R"("clipboard_text":null,"recents":[],"starred":[],"bookmarks":[],"downloads":[],"notifications":[],)"
                               R"("workspaces":0,"workspace":0,"library_group":null,"panel_over_launcher":false,"home_page":0})";

// The fresh desktop's text with `keys` (",key:value...") written before "windows"'s
// neighbours end: after "home_page".
std::string fresh_with(const std::string& keys) { return fresh_text.substr(0, fresh_text.size() - 1) + keys + "}"; }

// A desktop can arrive as an object with its keys in either order, or as an array read by
// position, with or without blanks between the tokens. The texts give empty `windows`, no focus
// and a `next_id` of 0, so each must come back as a fresh desktop. In an array `next_id` is the
// third element, after `windows` and `focused`, so three elements are the fewest that read; the
// later table has `[{},null]` failing with "invalid length 2".
TEST(DesktopState, TheSmallestDocumentWritesEveryKeptKey)
{
    for (const char* text : { R"({"windows":{},"next_id":0})", R"({"next_id":0,"windows":{}})", R"([{},null,0])", R"( [ {} , null , 0 ] )" }) {
        SCOPED_TRACE(text);
        // The same expected text serves both ways of reading, directly from the text and through a
        // value tree, so a form that only one of them accepts fails here with the input named by
        // the trace.
        EXPECT_EQ(round_trip<DesktopState>(text), fresh_text);
        EXPECT_EQ(round_trip_value<DesktopState>(text), fresh_text);
    }
    // Writing a default desktop involves no reading, so a failure here points at the writer alone,
    // while the loop above needs both directions to work.
    EXPECT_EQ(hv::json::to_text(DesktopState {}), fresh_text);
    auto read = hv::json::from_text<DesktopState>(fresh_text);
    // ASSERT leaves the test when the read failed; the comparison below dereferences `read`, which
    // holds no desktop in that case.
    ASSERT_TRUE(read);
    // Compares the values in memory, because equal text says nothing about the members that are
    // left out of it at their defaults.
    EXPECT_EQ(*read, DesktopState {});
}

// Each row changes one member of a fresh desktop and expects the fresh text plus that member's
// key. Two rows expect no added keys, for different reasons: list view is already the default of
// `file_view`, so nothing is written, while `pointer_modifiers` is written in the middle of the
// text and needs its own check below.
TEST(DesktopState, KeysLeftOutAtTheirDefaults)
{
    struct Row {
        const char* name;
        // A plain function pointer is enough because the lambdas in the rows capture nothing; one
        // that captured a variable would not convert to it.
        void (*change)(DesktopState&);
        // Starts with a comma, since `fresh_with` cuts the closing brace off the fresh text,
        // appends this and closes it again: `,"theme":"ios"` turns the end `"home_page":0}` into
        // `"home_page":0,"theme":"ios"}`.
        std::string keys; // written after "home_page"
    };
    // The two overview rows show that leaving out defaults works inside a nested record too:
    // setting `select` writes `{"select":true}` without a slot, and setting `slot` to -2 writes
    // `{"slot":-2}` without a select. A new key that is omitted at its default belongs here, and
    // its place in the written order decides whether the suffix comparison can be used for it.
    const Row rows[] = {
        { "grid view", [](DesktopState& d) { d.file_view = FileView::grid; }, R"(,"file_view":"grid")" },
        { "control and shift", [](DesktopState& d) { d.pointer_modifiers = 5; }, "" },
        { "theme", [](DesktopState& d) { d.theme = hv::applications::desktop_scene::DesktopTheme::ios; }, R"(,"theme":"ios")" },
        { "panel position", [](DesktopState& d) { d.panel_at = { -3, 7 }; }, R"(,"panel_at":[-3,7])" },
        { "overview select", [](DesktopState& d) { d.overview.select = true; }, R"(,"overview":{"select":true})" },
        { "overview slot", [](DesktopState& d) { d.overview.slot = -2; }, R"(,"overview":{"slot":-2})" },
        { "list view", [](DesktopState& d) { d.file_view = FileView::list; }, "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new desktop for every row keeps the changes apart; with a shared one the keys of
        // earlier rows would also show up in the text.
        DesktopState desktop;
        row.change(desktop);
        auto text = hv::json::to_text(desktop);
        // Only the "control and shift" row sets 5, so this picks out that row without another
        // member in the table. Its key does not land at the end, so the check looks for the key
        // together with both neighbours, which fixes its position as well as its value.
        if (desktop.pointer_modifiers == 5) {
            // Written between "pointer_capture" and "home".
            EXPECT_NE(text.find(R"("pointer_capture":null,"pointer_modifiers":5,"home":"")"), std::string::npos) << text;
        } else {
            EXPECT_EQ(text, fresh_with(row.keys));
        }
        // Reading the text back proves that an omitted key loses nothing: the list view row writes
        // no `file_view`, and the reader has to restore the same value from the default.
        auto read = hv::json::from_text<DesktopState>(text);
        // A failed read shows its message and ends the whole test, so the rows after it are not
        // run; the EXPECT checks let the loop go on.
        ASSERT_TRUE(read) << read.error().display();
        EXPECT_EQ(*read, desktop);
    }
}

// JSON keys are strings, and in string order "10" would come before "2". The windows go in as 2,
// 10, 1 and must come out as 1, 2, 10, so the ids have to be ordered as numbers.
TEST(DesktopState, WindowsAreKeyedByTheirIdsInNumericOrder)
{
    // The shortest window that reads as an object: an id, a title and a state. Every other member
    // is left to its default, which `written` below spells out.
    auto window = [](int id) {
        return R"({"id":)" + std::to_string(id) + R"(,"title":"t","state":{"type":"browser","address":""}})";
    };
    // The same window as it is written, with the defaults filled in: an empty `app_id`, nulls for
    // both frames and for `snapped`, and workspace 0. A window member that is always written has
    // to be added here as well; `scroll` is absent because an empty one is left out.
    auto written = [](int id) {
        return R"({"id":)" + std::to_string(id) + R"(,"title":"t","app_id":"","state":{"type":"browser","address":""},)"
                                                  R"("minimized":false,"frame":null,"restored_frame":null,"maximized":false,)"
                                                  R"("snapped":null,"workspace":0})";
    };
    // Each key repeats the id inside its window, because a key that differs from the id makes the
    // read fail, as the table below shows for key 5 with id 9.
    auto desktop = "{\"windows\":{\"2\":" + window(2) + ",\"10\":" + window(10) + ",\"1\":" + window(1) + "},\"next_id\":11}";
    auto read = hv::json::from_text<DesktopState>(desktop);
    ASSERT_TRUE(read) << read.error().display();
    auto text = hv::json::to_text(*read);
    // `focused` is the key written right after `windows`, so cutting there leaves the opening
    // brace and the whole `windows` member. The rest of the desktop stays out of the comparison.
    EXPECT_EQ(text.substr(0, text.find(",\"focused\"")),
        "{\"windows\":{\"1\":" + written(1) + ",\"2\":" + written(2) + ",\"10\":" + written(10) + "}");

    // A repeated key keeps the later window.
    auto repeated = R"({"windows":{"4":{"id":4,"title":"first","state":["browser",""]},)"
                    R"("4":{"id":4,"title":"second","state":["browser",""]}},"next_id":5})";
    // Repeated keys are treated differently in a map and in a record: here the second window 4
    // replaces the first, while a repeated `next_id` of the desktop itself is a "duplicate field"
    // failure in the table below.
    read = hv::json::from_text<DesktopState>(repeated);
    ASSERT_TRUE(read) << read.error().display();
    // A size of one shows that the second window took the place of the first; asserting it first
    // also keeps `at(4)` from throwing on an empty map.
    ASSERT_EQ(read->windows.size(), 1u);
    EXPECT_EQ(read->windows.at(4).title, "second");
}

// A desktop holding one window with the given content, at key 0.
std::string one_window(const std::string& content)
{
    // The content is pasted in unquoted, so it must be JSON itself. The text before it is 44
    // characters long, which gives the columns in the failures: `{"type":"browser"}` has 18
    // characters, so its closing brace is column 62, where the missing `address` is reported.
    // Changing this prefix shifts the columns of all rows that use it.
    return R"({"windows":{"0":{"id":0,"title":"w","state":)" + content + R"(}},"next_id":1})";
}

// Reads of the records a desktop holds, inside a desktop: what they write back (the
// part of the desktop's text that `shows` starts) or the failure with its position.
TEST(DesktopState, ReadingTheRecordsItHolds)
{
    // One table covers failures and successes, told apart by whether `shows` is set. Failures are
    // compared with their full message and position; successes only over the stretch of text that
    // the row is about, so a row need not repeat the whole desktop.
    struct Row {
        const char* name;
        // A record may be given as an object or as an array of its values, and the two treat gaps
        // differently. A notice object without `action` reads and writes `"action":null`, but a
        // notice array of five values fails, although its fifth is the null action, because six
        // are expected.
        std::string text;
        // Columns count from 1 and point at the last character read. A missing field is reported
        // at the closing brace, as column 14 for `{"windows":{}}`; a bad value at its own end, as
        // column 49 for the 256 in columns 47 to 49; a repeated key at the closing quote of its
        // second mention.
        std::string result; // a failure, or the text from `shows` on of a successful read
        // Stays null in rows that expect a failure. Otherwise it is a key with its quotes, or "{"
        // to compare from the very start of the text.
        const char* shows = nullptr;
    };
    // Rows come in pairs or groups around one rule, such as `hotspot` being required in the
    // settings while `word_wrap` may be left out, or null and an absent `theme` meaning the same.
    // Some rules span several values: the mismatch of key 5 and id 9 is reported at column 60, the
    // brace that closes `windows`, not at the id. An edit to an input text must also move the
    // column in its expected failure.
    const Row rows[] = {
        // The desktop's own keys.
        { "empty object", "{}", "missing field `windows` at line 1 column 2" },
        { "no next_id", R"({"windows":{}})", "missing field `next_id` at line 1 column 14" },
        { "two elements", "[{},null]", "invalid length 2, expected struct DesktopState with 35 elements at line 1 column 9" },
        { "window key not a number", R"({"windows":{"x":{}},"next_id":0})", "invalid type: string \"x\", expected u64 at line 1 column 15" },
        { "key given twice", R"({"windows":{},"next_id":0,"next_id":1})", "duplicate field `next_id` at line 1 column 35" },
        { "screen capitalised", R"({"windows":{},"next_id":0,"screen":"Locked"})",
            "unknown variant `Locked`, expected one of `active`, `locked`, `off` at line 1 column 43" },
        { "screen locked", R"({"windows":{},"next_id":0,"screen":"locked"})", R"("screen":"locked",)", "\"screen\"" },
        { "unknown key dropped", R"({"windows":{},"zoom":[1,{"a":2}],"next_id":0})", fresh_text, "{" },
        { "negative next_id", R"({"windows":{},"next_id":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 26" },
        { "modifiers past a byte", R"({"windows":{},"next_id":0,"pointer_modifiers":256})",
            "invalid value: integer `256`, expected u8 at line 1 column 49" },
        { "panel month", R"({"windows":{},"next_id":0,"panel_month":-1200})", R"("panel_month":-1200,)", "\"panel_month\"" },
        { "theme null", R"({"windows":{},"next_id":0,"theme":null})", fresh_text, "{" },
        { "theme unknown", R"({"windows":{},"next_id":0,"theme":"linux"})",
            "unknown variant `linux`, expected one of `macos`, `windows`, `ubuntu`, `ios`, `android` at line 1 column 41" },

        // Settings, keyboard, notices.
        { "settings without hotspot",
            R"({"windows":{},"next_id":0,"settings":{"brightness":80,"volume":60,"wifi":true,"bluetooth":true,"airplane_mode":false,"do_not_disturb":false,"night_light":false,"dark_mode":false,"rotation_lock":false,"flashlight":false,"battery_saver":false,"word_wrap":true}})",
            "missing field `hotspot` at line 1 column 258" },
        { "settings without word_wrap, brightness 200",
            R"({"windows":{},"next_id":0,"settings":{"brightness":200,"volume":60,"wifi":false,"bluetooth":true,"airplane_mode":false,"do_not_disturb":false,"night_light":false,"dark_mode":false,"rotation_lock":false,"flashlight":false,"battery_saver":false,"hotspot":true}})",
            R"("settings":{"brightness":200,"volume":60,"wifi":false,"bluetooth":true,"airplane_mode":false,"do_not_disturb":false,"night_light":false,"dark_mode":false,"rotation_lock":false,"flashlight":false,"battery_saver":false,"hotspot":true,"word_wrap":false},)",
            "\"settings\"" },
        { "keyboard with only shift", R"({"windows":{},"next_id":0,"keyboard":{"shift":"once"}})",
            "missing field `plane` at line 1 column 53" },
        { "keyboard", R"({"windows":{},"next_id":0,"keyboard":{"plane":"symbols","shift":"once"}})",
            R"("keyboard":{"shift":"once","plane":"symbols"},)", "\"keyboard\"" },
        { "notice without seen", R"({"windows":{},"next_id":0,"notifications":[{"app":"a","title":"t","body":"b","time_us":5}]})",
            "missing field `seen` at line 1 column 89" },
        { "notice without action", R"({"windows":{},"next_id":0,"notifications":[{"app":"a","title":"t","body":"b","time_us":5,"seen":true}]})",
            R"("notifications":[{"app":"a","title":"t","body":"b","time_us":5,"action":null,"seen":true}],)", "\"notifications\"" },
        { "notice as six values", R"({"windows":{},"next_id":0,"notifications":[["a","t","b",5,"shell:launch:files",false]]})",
            R"("notifications":[{"app":"a","title":"t","body":"b","time_us":5,"action":"shell:launch:files","seen":false}],)",
            "\"notifications\"" },
        { "notice as five values", R"({"windows":{},"next_id":0,"notifications":[["a","t","b",5,null]]})",
            "invalid length 5, expected struct Notice with 6 elements at line 1 column 63" },
        { "bookmark without url", R"({"windows":{},"next_id":0,"bookmarks":[{"title":""}]})",
            "missing field `url` at line 1 column 51" },
        { "download size negative", R"({"windows":{},"next_id":0,"downloads":[["n","/p","u",-1]]})",
            "invalid value: integer `-1`, expected u64 at line 1 column 55" },
        { "overview empty", R"({"windows":{},"next_id":0,"overview":{}})", fresh_text, "{" },
        { "clipboard without cut", R"({"windows":{},"next_id":0,"clipboard":{"paths":[]}})",
            "missing field `cut` at line 1 column 50" },
        { "clipboard of 40 paths", R"({"windows":{},"next_id":0,"clipboard":{"paths":["a","b","c","d","e","f","g","h","i","j","k","l","m","n","o","p","q","r","s","t","u","v","w","x","y","z","1","2","3","4","5","6","7","8","9","0"],"cut":true}})",
            R"("clipboard":{"paths":["a","b","c","d","e","f","g","h","i","j","k","l","m","n","o","p","q","r","s","t","u","v","w","x","y","z","1","2","3","4","5","6","7","8","9","0"],"cut":true},)",
            "\"clipboard\"" },
        { "clipboard picture", R"({"windows":{},"next_id":0,"clipboard":{"paths":[],"cut":false,"image":{"data":"rle:BP8AAP8BAAAAAA==","height":2,"width":2}}})",
            R"("clipboard":{"paths":[],"cut":false,"image":{"width":2,"height":2,"data":"rle:BP8AAP8BAAAAAA=="}},)", "\"clipboard\"" },
        { "clipboard picture of no pixels", R"({"windows":{},"next_id":0,"clipboard":{"paths":[],"cut":false,"image":{"width":0,"height":2,"data":"rle:"}}})",
            "an image needs at least one pixel at line 1 column 106" },
        { "clipboard picture too large", R"({"windows":{},"next_id":0,"clipboard":{"paths":[],"cut":false,"image":{"width":8193,"height":1,"data":"rle:"}}})",
            "8193 x 1 is larger than the 8192 pixel limit at line 1 column 109" },

        // Windows and the capture.
        { "window snapped top", R"({"windows":{"0":{"id":0,"title":"w","state":["browser",""],"snapped":"top"}},"next_id":1})",
            "unknown variant `top`, expected one of `left`, `right`, `full` at line 1 column 74" },
        { "window snapped in the one-key form", R"({"windows":{"0":{"id":0,"title":"w","state":["browser",""],"snapped":{"left":null}}},"next_id":1})",
            R"("snapped":"left",)", "\"snapped\"" },
        { "window without state", R"({"windows":{"0":{"id":0,"title":"w"}},"next_id":1})",
            "missing field `state` at line 1 column 36" },
        { "window of 12 values", R"({"windows":{"0":[0,"w","",["browser",""],false,null,null,false,null,0,{},1]},"next_id":1})",
            "trailing characters at line 1 column 74" },
        { "workspace past 32 bits", R"({"windows":{"0":{"id":0,"title":"w","state":["browser",""],"workspace":4294967296}},"next_id":1})",
            "invalid value: integer `4294967296`, expected u32 at line 1 column 81" },
        { "window scroll with one offset", R"({"windows":{"0":{"id":0,"title":"w","state":["browser",""],"scroll":{"offsets":{"p":3}}}},"next_id":1})",
            R"("workspace":0,"scroll":{"offsets":{"p":3}}}},)", "\"workspace\"" },
        { "window scroll empty", R"({"windows":{"0":{"id":0,"title":"w","state":["browser",""],"scroll":{}}},"next_id":1})",
            R"("workspace":0}},)", "\"workspace\"" },
        { "window key and id differ", R"({"windows":{"5":{"id":9,"title":"w","state":["browser",""]}},"next_id":10})",
            "window key 5 does not match its id 9 at line 1 column 60" },
        { "capture without moved",
            R"({"windows":{},"next_id":0,"pointer_capture":{"window":0,"operation":"drag","start_x":1,"start_y":2,"original":{"x":0,"y":0,"width":9,"height":9}}})",
            "missing field `moved` at line 1 column 145" },
        { "capture as an array",
            R"({"windows":{},"next_id":0,"pointer_capture":[3,"resize:ne",-1,2,[0,0,9,9],true]})",
            R"("pointer_capture":{"window":3,"operation":"resize:ne","start_x":-1,"start_y":2,"original":{"x":0,"y":0,"width":9,"height":9},"moved":true},)",
            "\"pointer_capture\"" },

        // Window contents.
        { "kind Terminal", one_window(R"({"type":"Terminal","input":"","history":[]})"),
            "unknown variant `Terminal`, expected one of `terminal`, `editor`, `files`, `browser`, `native` at line 1 column 62" },
        { "kind missing", one_window(R"({"input":"","history":[]})"), "missing field `type` at line 1 column 69" },
        { "kind twice", one_window(R"({"type":"browser","address":"","type":"browser"})"), "duplicate field `type` at line 1 column 81" },
        { "terminal without history", one_window(R"({"type":"terminal","input":""})"), "missing field `history` at line 1 column 74" },
        { "terminal without transcript", one_window(R"({"input":"ls","history":[],"type":"terminal"})"),
            R"("state":{"type":"terminal","input":"ls","prompt":"","transcript":[],"history":[],"cursor":0,"scroll":0},)", "\"state\"" },
        { "terminal as an array", one_window(R"(["terminal","ls","$ ",[],["a"],2,3])"),
            R"("state":{"type":"terminal","input":"ls","prompt":"$ ","transcript":[],"history":["a"],"cursor":2,"scroll":3},)", "\"state\"" },
        { "terminal of too many values", one_window(R"(["terminal","ls","$ ",[],[],2,3,4])"),
            "invalid length 7, expected 6 elements in sequence at line 1 column 78" },
        { "terminal cursor negative", one_window(R"({"type":"terminal","input":"","history":[],"cursor":-1})"),
            "invalid value: integer `-1`, expected usize at line 1 column 99" },
        { "exit code past 32 bits", one_window(R"({"type":"terminal","input":"","history":[],"transcript":[{"prompt":"$","command":"x","exit_code":2147483648}]})"),
            "invalid value: integer `2147483648`, expected i32 at line 1 column 154" },
        { "exit code -1", one_window(R"({"type":"terminal","input":"","history":[],"transcript":[{"prompt":"$","command":"x","exit_code":-1}]})"),
            R"("transcript":[{"prompt":"$","command":"x","stdout":"","stderr":"","exit_code":-1}],)", "\"transcript\"" },
        { "entry without command", one_window(R"({"type":"terminal","input":"","history":[],"transcript":[["$"]]})"),
            "invalid length 1, expected struct TerminalEntry with 5 elements at line 1 column 108" },
        { "editor without dirty", one_window(R"({"type":"editor","path":"","text":"","cursor":0})"), "missing field `dirty` at line 1 column 92" },
        { "browser without address", one_window(R"({"type":"browser"})"), "missing field `address` at line 1 column 62" },
        { "files without active", one_window(R"({"type":"files","tabs":[]})"), "missing field `active` at line 1 column 70" },
        { "scope quickaccess", one_window(R"({"type":"files","tabs":[{"path":"/","scope":"quickaccess"}],"active":0})"),
            "unknown variant `quickaccess`, expected one of `folder`, `recents`, `starred`, `quick_access`, `gallery` at line 1 column 115" },
        { "scope quick_access", one_window(R"({"type":"files","tabs":[{"path":"/h","scope":"quick_access"}],"active":0})"),
            R"("tabs":[{"path":"/h","entries":[],"rows":[],"selected":null,"history":[],"position":0,"view":"list","sort":"name","descending":false,"query":"","searching":false,"rename":null,"scope":"quick_access","show_hidden":false}],)",
            "\"tabs\"" },
        { "tab without path", one_window(R"({"type":"files","tabs":[{"entries":[]}],"active":0})"), "missing field `path` at line 1 column 95" },
        { "row with only its entry", one_window(R"({"type":"files","tabs":[{"path":"/","rows":[{"entry":"a"},["b/","directory",5,493,7,"/x"]]}],"active":0})"),
            R"("rows":[{"entry":"a","kind":"file"},{"entry":"b/","kind":"directory","size":5,"mode":493,"modified":7,"original":"/x"}],)",
            "\"rows\"" },
        { "rename without name", one_window(R"({"type":"files","tabs":[{"path":"/","rename":{"from":"a"}}],"active":0})"),
            "missing field `name` at line 1 column 115" },
        { "native application not yet in this world", one_window(R"({"type":"native","app":"mail"})"),
            "application mail is not available in this world yet at line 1 column 74" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Gives the rewritten text or, after a failed read, the message. Rewriting normalises the
        // input: arrays become objects, keys take the writer's order, so `plane` before `shift`
        // comes out the other way round, and `{"left":null}` for `snapped` becomes `"left"`.
        auto result = round_trip<DesktopState>(row.text);
        if (!row.shows) {
            EXPECT_EQ(result, row.result);
            // Failures end here, so the value tree is compared only for rows that read
            // successfully.
            continue;
        }
        // Takes the first occurrence, which matters for names used on two levels. `"workspace"` is
        // found inside the window, since `windows` is written ahead of the desktop's own
        // `workspace`; the closing quote keeps `"workspaces"` from matching.
        auto at = result.find(row.shows);
        // Also catches a row that unexpectedly failed to read, since its message normally lacks
        // the quoted key. Without the stop, `substr` would throw on a position of npos.
        ASSERT_NE(at, std::string::npos) << result;
        // Only as many characters as the row gives are compared, so most expected texts end with
        // the comma after the value: without it `"panel_month":-1200` would also match a longer
        // number such as -12000.
        EXPECT_EQ(result.substr(at, row.result.size()), row.result);
        // Read from a value tree the same text gives the same desktop.
        EXPECT_EQ(round_trip_value<DesktopState>(row.text), result);
    }
}

} // namespace
