/*
 * Pins the exact JSON text of scene records and the way Rect is read back from JSON. The writing
 * tests fill a record, turn it into text with to_json or json::to_text and compare the whole
 * string, so member order, omitted members and explicit nulls all count. The reading tests run
 * text through json::from_text and compare either the value written again or the displayed error
 * with its line and column. Each test builds its own records, so none depends on another having
 * run.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "hv/json/codec.hpp"
#include "hv/scene/scene.hpp"

namespace hv::scene {
namespace {

TEST(SceneJson, SmallScene)
{
    Scene scene;
    scene.width = 2;
    scene.height = 1;
    scene.background = { 0, 0, 0, 255 };
    Node node;
    node.id = 1;
    node.bounds = { 0, 0, 2, 1 };
    node.primitive.value = Box { .fill = { 255, 0, 0, 255 } };
    scene.nodes.push_back(node);
    // Two kinds of unset member show up here: semantic, interaction, clip and the box's border are
    // written as null, while rounded_clip, window, state, line and a node revision of 0 leave no
    // trace. The scene's own revision is written even at 0.
    EXPECT_EQ(to_json(scene),
        R"({"width":2,"height":1,"revision":0,"background":[0,0,0,255],"nodes":[{"id":1,"bounds":{"x":0,"y":0,"width":2,"height":1},)"
        R"("primitive":{"kind":"box","fill":[255,0,0,255],"border":null,"border_width":0},"semantic":null,"interaction":null,)"
        R"("clip":null,"transform":{"a":1024,"b":0,"c":0,"d":1024,"tx":0,"ty":0},"z":0,"opacity":255}]})");
}

TEST(SceneJson, SceneLevelOmissions)
{
    Scene scene;
    scene.width = 3;
    // The empty node list stays as [], but the untouched typeface, windows, focus, buffers,
    // scrolls and digest are dropped altogether.
    EXPECT_EQ(to_json(scene), R"({"width":3,"height":0,"revision":0,"background":[0,0,0,0],"nodes":[]})");

    scene.typeface = text::Typeface::inter;
    scene.revision = 9;
    // All 20 digits must survive. A writer that went through a double would round this to
    // 18446744073709551616.
    scene.digest = UINT64_MAX;
    scene.windows.push_back(SceneWindow { .id = 4, .title = "T", .app = "files" });
    // Assigning a default Focus is enough to have it written. Its unset members are left out, so
    // what remains is keyboard, itself reduced to route and text_entry.
    scene.focus = Focus {};
    scene.buffers.push_back(TextBuffer { .handle = "h", .kind = "terminal" });
    scene.scrolls.push_back(ScrollArea { .target = "s" });
    // Members come out in the writer's order, not in the order they were assigned above: typeface
    // goes between background and nodes, and digest comes last. The window has no document, tabs,
    // occluded_by or exposed member because those were left empty, yet active_tab is still written
    // as 0.
    EXPECT_EQ(to_json(scene),
        R"({"width":3,"height":0,"revision":9,"background":[0,0,0,0],"typeface":"inter","nodes":[],)"
        R"("windows":[{"id":4,"title":"T","app":"files","bounds":{"x":0,"y":0,"width":0,"height":0},)"
        R"("content":{"x":0,"y":0,"width":0,"height":0},"z":0,"focused":false,"minimized":false,"maximized":false,"active_tab":0}],)"
        R"("focus":{"keyboard":{"route":"","text_entry":false}},)"
        R"("buffers":[{"handle":"h","kind":"terminal","lines":[],"first_visible":0,"visible":0,"truncated":false}],)"
        R"("scrolls":[{"target":"s","bounds":{"x":0,"y":0,"width":0,"height":0},"offset":0,"extent":0}],)"
        R"("digest":18446744073709551615})");
}

// Sharing its name with the text namespace is harmless: a name before :: is looked up without
// regard to functions, so text::Lang still finds the namespace while text(record) finds this
// helper.
template <typename T>
std::string text(const T& record)
{
    return json::to_text(record);
}

// Taking the variant itself lets a case pass any alternative directly and have it converted. The
// wrapping in Primitive matters because the "kind" member is derived from the alternative held.
std::string primitive_text(decltype(Primitive::value) value)
{
    return text(Primitive { std::move(value) });
}

TEST(SceneJson, Primitives)
{
    const Color red { 255, 0, 0, 255 };
    // The written text is computed while the table is built, so every primitive has been
    // serialized before the first comparison runs.
    struct Case {
        const char* name;
        std::string written;
        const char* expected;
    };
    const Case cases[] = {
        { "rounded box with a border",
            primitive_text(RoundedBox { red, Color { 1, 2, 3, 4 }, 2, 8 }),
            R"({"kind":"rounded_box","fill":[255,0,0,255],"border":[1,2,3,4],"border_width":2,"radius":8})" },
        { "ui_text with defaults has four members", primitive_text(UiText { .text = "hi", .color = red, .size = 12 }),
            R"({"kind":"ui_text","text":"hi","color":[255,0,0,255],"size":12})" },
        { "ui_text with everything",
            primitive_text(UiText { "hi", red, 12, true, text::Lang::zh_hant, text::Typeface::deja_vu }),
            R"({"kind":"ui_text","text":"hi","color":[255,0,0,255],"size":12,"italic":true,"lang":"zh-Hant","typeface":"deja_vu"})" },
        { "ui_text_bold", primitive_text(UiTextBold { { .text = "b", .color = red, .size = 9, .lang = text::Lang::ko } }),
            R"({"kind":"ui_text_bold","text":"b","color":[255,0,0,255],"size":9,"lang":"ko"})" },
        { "text", primitive_text(Text { "$ ls", red, 16 }), R"({"kind":"text","text":"$ ls","color":[255,0,0,255],"size":16})" },
        { "asset_image", primitive_text(AssetImage { "wallpaper" }), R"({"kind":"asset_image","asset":"wallpaper"})" },
        { "shadow", primitive_text(Shadow { red, 4, 6 }), R"({"kind":"shadow","color":[255,0,0,255],"radius":4,"blur":6})" },
        { "1 x 1 image", primitive_text(Image { 1, 1, { 9, 8, 7, 6 } }),
            R"({"kind":"image","width":1,"height":1,"rgba":[9,8,7,6]})" },
        { "path without points", primitive_text(Path {}),
            R"({"kind":"path","points":[],"fill":null,"stroke":null,"stroke_width":0,"closed":false})" },
        { "closed path", primitive_text(Path { { { -1, 0 }, { 5, 7 } }, red, std::nullopt, 2, true }),
            R"({"kind":"path","points":[[-1,0],[5,7]],"fill":[255,0,0,255],"stroke":null,"stroke_width":2,"closed":true})" },
        { "symbol", primitive_text(Symbol { "close", red }), R"({"kind":"symbol","asset":"close","color":[255,0,0,255]})" },
        { "backdrop", primitive_text(Backdrop { 12, 20 }), R"({"kind":"backdrop","radius":12,"blur":20})" },
        { "region", primitive_text(Region {}), R"({"kind":"region"})" },
        { "string escapes", primitive_text(AssetImage { "q\"b\\t\tu\x1f\x7f/é" }),
            "{\"kind\":\"asset_image\",\"asset\":\"q\\\"b\\\\t\\tu\\u001f\x7f/é\"}" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.written, c.expected);
    }
}

TEST(SceneJson, NodeAnnotations)
{
    Node node;
    node.id = UINT64_MAX;
    node.bounds = { -5, 0, 1, 1 };
    node.primitive.value = Region {};
    // Once a semantic is present its unset value is written as null and disabled as false, instead
    // of being dropped.
    node.semantic = Semantic { .role = "button", .label = "OK", .focusable = true };
    node.interaction = "window:1:ok";
    node.clip = Rect { 0, 0, 9, 9 };
    node.rounded_clip = RoundedClip { { 1, 1, 2, 2 }, 3 };
    node.z = -2;
    node.opacity = 0;
    node.window = 1;
    // An explicit false is not the same as unset: expanded is written here as false, while
    // checked, never set, is missing.
    node.state = NodeState { .expanded = false, .focused = true };
    node.line = text::TextLine { .logical = 2, .continuation = true, .offset = 40, .wrapped_from = 77 };
    node.revision = 5;
    // rounded_clip follows clip, and window, state, line and revision come after opacity. Opacity
    // is written even at 0.
    EXPECT_EQ(text(node),
        R"({"id":18446744073709551615,"bounds":{"x":-5,"y":0,"width":1,"height":1},"primitive":{"kind":"region"},)"
        R"("semantic":{"role":"button","label":"OK","value":null,"disabled":false,"focusable":true},)"
        R"("interaction":"window:1:ok","clip":{"x":0,"y":0,"width":9,"height":9},)"
        R"("rounded_clip":{"rect":{"x":1,"y":1,"width":2,"height":2},"radius":3},)"
        R"("transform":{"a":1024,"b":0,"c":0,"d":1024,"tx":0,"ty":0},"z":-2,"opacity":0,"window":1,)"
        R"("state":{"expanded":false,"focused":true},"line":{"logical":2,"continuation":true,"offset":40,"wrapped_from":77},)"
        R"("revision":5})");

    // focused is the one state member that is written without having been set.
    EXPECT_EQ(text(NodeState {}), R"({"focused":false})");
    // pane appears when set, and wrapped_from disappears when it is not, so the two line records
    // in this test cover both sides of each.
    EXPECT_EQ(text(text::TextLine { .pane = "left" }), R"({"logical":0,"continuation":false,"offset":0,"pane":"left"})");
}

TEST(SceneJson, WindowFocusAndScrollMembers)
{
    // Sets the members that a plain window leaves out, to fix their places: document and tabs come
    // before active_tab, occluded_by and exposed after it.
    SceneWindow window { .id = 2, .title = "W", .app = "editor", .document = "a.txt", .tabs = { "a", "b" },
        .active_tab = 1, .occluded_by = { 3 }, .exposed = Rect { 0, 0, 4, 4 } };
    EXPECT_EQ(text(window),
        R"({"id":2,"title":"W","app":"editor","bounds":{"x":0,"y":0,"width":0,"height":0},"content":{"x":0,"y":0,"width":0,"height":0},)"
        R"("z":0,"focused":false,"minimized":false,"maximized":false,"document":"a.txt","tabs":["a","b"],"active_tab":1,)"
        R"("occluded_by":[3],"exposed":{"x":0,"y":0,"width":4,"height":4}})");

    // The empty value is set, so it must be written as "" and not dropped as an unset one would
    // be. This keeps an empty text box distinct from a node without a value.
    Focus focus { .window = 2, .node = 7, .interaction = "f", .role = "textbox", .label = "Name", .value = "",
        .caret = Caret { { 1, 2, 1, 10 }, 0, 3, 3 }, .keyboard = { "page", 2, "f", true } };
    EXPECT_EQ(text(focus),
        R"({"window":2,"node":7,"interaction":"f","role":"textbox","label":"Name","value":"",)"
        R"("caret":{"bounds":{"x":1,"y":2,"width":1,"height":10},"line":0,"column":3,"offset":3},)"
        R"("keyboard":{"route":"page","window":2,"target":"f","text_entry":true}})");

    // An empty title counts as set and is written. A scroll area with nothing but a target omits
    // window, title, title_height and horizontal.
    ScrollArea area { .target = "list", .window = 2, .offset = -4, .extent = 90, .title = "", .title_height = 12, .horizontal = true };
    EXPECT_EQ(text(area),
        R"({"target":"list","window":2,"bounds":{"x":0,"y":0,"width":0,"height":0},"offset":-4,"extent":90,"title":"",)"
        R"("title_height":12,"horizontal":true})");
}

TEST(RectJson, Reading)
{
    struct Case {
        const char* input;
        const char* expected; // the rectangle written back, or the error
    };
    // Objects may list members in any order and carry unknown ones, and an array of exactly four
    // numbers is accepted too; both are written back as an object in x, y, width, height order.
    // Error columns count from 1 and point at the last character read: 2147483648, one past the
    // i32 maximum, starts at column 6 and is reported at column 15. A missing field is reported at
    // the closing brace, a duplicate at the end of the repeated key.
    const Case cases[] = {
        { R"({"y":2,"x":1,"height":4,"width":3,"extra":[1,{}]})", R"({"x":1,"y":2,"width":3,"height":4})" },
        { " [ -1 , 2 , 3 , 4 ] ", R"({"x":-1,"y":2,"width":3,"height":4})" },
        { "[1,2,3]", "invalid length 3, expected struct Rect with 4 elements at line 1 column 7" },
        { "[1,2,3,4,5]", "trailing characters at line 1 column 10" },
        { R"({"x":1,"y":2,"width":3})", "missing field `height` at line 1 column 23" },
        { R"({"x":1,"x":1,"y":2,"width":3,"height":4})", "duplicate field `x` at line 1 column 10" },
        { R"({"x":-1,"y":0,"width":-1,"height":0})", "invalid value: integer `-1`, expected u32 at line 1 column 24" },
        { R"({"x":2147483648,"y":0,"width":1,"height":0})", "invalid value: integer `2147483648`, expected i32 at line 1 column 15" },
        { R"({"x":1.5,"y":0,"width":1,"height":0})", "invalid type: floating point `1.5`, expected i32 at line 1 column 8" },
        { R"("rect")", "invalid type: string \"rect\", expected struct Rect at line 1 column 6" },
        { "null", "invalid type: null, expected struct Rect at line 1 column 4" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto read = json::from_text<Rect>(c.input);
        EXPECT_EQ(read ? json::to_text(*read) : read.error().display(), c.expected);
    }
}

// The value read, or the error as displayed.
template <typename T>
std::string read_back(const char* input)
{
    auto read = json::from_text<T>(input);
    return read ? json::to_text(*read) : read.error().display();
}

TEST(RectJson, OptionalForms)
{
    using Named = std::optional<std::pair<std::string, Rect>>;
    struct Case {
        const char* name;
        std::string result;
        const char* expected;
    };
    // null reads as an empty optional for both types. A pair is a two-element array whose
    // rectangle may take either form, but is written back as an object. A short pair is reported
    // at its closing bracket, column 5, and a long one at the first extra element, the 3 in column
    // 16.
    const Case cases[] = {
        { "null rect", read_back<std::optional<Rect>>("null"), "null" },
        { "rect", read_back<std::optional<Rect>>("[0,0,1,1]"), R"({"x":0,"y":0,"width":1,"height":1})" },
        { "pair, array rect", read_back<Named>(R"(["a",[0,0,1,1]])"), R"(["a",{"x":0,"y":0,"width":1,"height":1}])" },
        { "pair, object rect", read_back<Named>(R"(["a",{"x":0,"y":0,"width":1,"height":1}])"),
            R"(["a",{"x":0,"y":0,"width":1,"height":1}])" },
        { "null pair", read_back<Named>("null"), "null" },
        { "short pair", read_back<Named>(R"(["a"])"), "invalid length 1, expected a tuple of size 2 at line 1 column 5" },
        { "long pair", read_back<Named>(R"(["a",[0,0,1,1],3])"), "trailing characters at line 1 column 16" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
}

} // namespace
} // namespace hv::scene
