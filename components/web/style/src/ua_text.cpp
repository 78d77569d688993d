// The built-in sheets' texts: the user-agent sheet (125 style rules in five sections)
// and the quirks sheet (5). Rule order decides cascade ties, so it is part of the
// contract.
#include "ua_text.hpp"

namespace hv::web::style {

const std::string_view user_agent_text = R"css(/* The user-agent style sheet: the defaults of HTML rendering. */

/* Elements that render nothing. */
[hidden], area, base, basefont, datalist, head, link, meta, noembed, noframes, param, rp, script,
style, template, title { display: none; }
input[type=hidden i] { display: none !important; }
embed[hidden] { display: inline; height: 0; width: 0; }

/* The root and flow content. */
html, body { display: block; }
body { margin: 8px; }
address, blockquote, center, dialog, div, figure, figcaption, footer, form, header, hr, legend,
listing, main, p, plaintext, pre, search, xmp, article, aside, h1, h2, h3, h4, h5, h6, hgroup,
nav, section, details, summary, fieldset, dd, dl, dt, menu, ol, ul, dir, optgroup { display: block; }
blockquote, figure { margin: 1em 40px; }
p, dl, listing, plaintext, pre, xmp { margin-top: 1em; margin-bottom: 1em; }
menu, ol, ul, dir { margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
address { font-style: italic; }
listing, plaintext, pre, xmp { font-family: monospace; white-space: pre; }
dd { margin-left: 40px; }
dir, dl, menu, ol, ul { list-style-type: disc; }
ol { list-style-type: decimal; }
li { display: list-item; }
:is(dir, dl, menu, ol, ul) :is(dir, dl, menu, ul) { list-style-type: circle; margin-top: 0; margin-bottom: 0; }
:is(dir, dl, menu, ol, ul) :is(dir, dl, menu, ol, ul) :is(dir, dl, menu, ul) { list-style-type: square; }
center { text-align: -webkit-center; }
hr { color: gray; border-style: inset; border-width: 1px; margin: 0.5em auto; overflow: hidden; }
fieldset { margin-left: 2px; margin-right: 2px; border: groove 2px ThreeDFace; padding: 0.35em 0.75em 0.625em; min-width: min-content; }
legend { padding-left: 2px; padding-right: 2px; }
details { display: block; }
summary { display: block; cursor: default; }
details > summary:first-of-type { display: list-item; counter-increment: list-item 0; list-style: disclosure-closed inside; }
details[open] > summary:first-of-type { list-style-type: disclosure-open; }
dialog:not([open]) { display: none; }
dialog { position: absolute; left: 0; right: 0; width: fit-content; height: fit-content; margin: auto; border: solid; padding: 1em; background-color: white; color: black; }
h1 { font-size: 2.00em; font-weight: bold; margin-top: 0.67em; margin-bottom: 0.67em; }
h2 { font-size: 1.50em; font-weight: bold; margin-top: 0.83em; margin-bottom: 0.83em; }
h3 { font-size: 1.17em; font-weight: bold; margin-top: 1.00em; margin-bottom: 1.00em; }
h4 { font-size: 1.00em; font-weight: bold; margin-top: 1.33em; margin-bottom: 1.33em; }
h5 { font-size: 0.83em; font-weight: bold; margin-top: 1.67em; margin-bottom: 1.67em; }
h6 { font-size: 0.67em; font-weight: bold; margin-top: 2.33em; margin-bottom: 2.33em; }
:is(article, aside, nav, section) h1 { font-size: 1.50em; margin-top: 0.83em; margin-bottom: 0.83em; }
:is(article, aside, nav, section) :is(article, aside, nav, section) h1 { font-size: 1.17em; margin-top: 1.00em; margin-bottom: 1.00em; }
:is(article, aside, nav, section) :is(article, aside, nav, section) :is(article, aside, nav,
section) h1 { font-size: 1.00em; margin-top: 1.33em; margin-bottom: 1.33em; }
:is(article, aside, nav, section) :is(article, aside, nav, section) :is(article, aside, nav,
section) :is(article, aside, nav, section) h1 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; }
:is(article, aside, nav, section) :is(article, aside, nav, section) :is(article, aside, nav,
section) :is(article, aside, nav, section) :is(article, aside, nav, section) h1 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; }
marquee { display: inline-block; text-align: initial; overflow: hidden !important; }
br { display: inline; }
wbr { display: inline; }
iframe { border: 2px inset; }
video { object-fit: contain; }
img, video, canvas, iframe, embed, object, audio, svg { display: inline; }
img, video, canvas, iframe, embed, object { overflow: clip; }
audio:not([controls]) { display: none !important; }
ruby { display: ruby; }
rt { display: ruby-text; }

/* Phrasing content. */
cite, dfn, em, i, var { font-style: italic; }
b, strong { font-weight: bolder; }
code, kbd, samp, tt { font-family: monospace; }
big { font-size: larger; }
small { font-size: smaller; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
sub, sup { font-size: smaller; }
ruby > rt { font-size: 50%; }
:link { color: #0000EE; }
:visited { color: #551A8B; }
:link, :visited { text-decoration: underline; cursor: pointer; }
:focus-visible { outline: auto 1px -webkit-focus-ring-color; }
mark { background: yellow; color: black; }
abbr[title], acronym[title] { text-decoration: dotted underline; }
ins, u { text-decoration: underline; }
del, s, strike { text-decoration: line-through; }
q::before { content: open-quote; }
q::after { content: close-quote; }
nobr { white-space: nowrap; }
nobr wbr { white-space: normal; }
br::before { content: "\A"; white-space: pre; }
bdi, output { unicode-bidi: isolate; }
bdo { unicode-bidi: isolate-override; }
[dir=ltr i] { direction: ltr; }
[dir=rtl i] { direction: rtl; }
input, textarea, select, button, meter, progress { text-indent: initial; }

/* Tables. */
table { display: table; box-sizing: border-box; border-spacing: 2px; border-collapse: separate; text-indent: initial; }
caption { display: table-caption; text-align: center; }
colgroup, colgroup[hidden] { display: table-column-group; }
col, col[hidden] { display: table-column; }
thead, thead[hidden] { display: table-header-group; }
tbody, tbody[hidden] { display: table-row-group; }
tfoot, tfoot[hidden] { display: table-footer-group; }
tr, tr[hidden] { display: table-row; }
td, th { display: table-cell; padding: 1px; vertical-align: inherit; }
th { font-weight: bold; text-align: center; }
td, th, tr, tbody, thead, tfoot { vertical-align: middle; }
:is(table, thead, tbody, tfoot, tr) > form { display: none !important; }
table[rules=none i], table[rules=groups i], table[rules=rows i], table[rules=cols i],
table[rules=all i] { border-style: hidden; border-collapse: collapse; }
/* The outset border of a table and the inset borders of its cells come from the
   border attribute as presentational hints, only when its value is not zero. */
table[frame=void i] { border-style: hidden; }
table[frame=above i] { border-style: outset hidden hidden hidden; }
table[frame=below i] { border-style: hidden hidden outset hidden; }
table[frame=hsides i] { border-style: outset hidden outset hidden; }
table[frame=lhs i] { border-style: hidden hidden hidden outset; }
table[frame=rhs i] { border-style: hidden outset hidden hidden; }
table[frame=vsides i] { border-style: hidden outset; }
table[frame=box i], table[frame=border i] { border-style: outset; }
table[rules=none i] > tr > :is(td, th), table[rules=none i] > :is(thead, tbody,
tfoot) > tr > :is(td, th), table[rules=groups i] > tr > :is(td, th),
table[rules=groups i] > :is(thead, tbody, tfoot) > tr > :is(td, th),
table[rules=rows i] > tr > :is(td, th), table[rules=rows i] > :is(thead, tbody,
tfoot) > tr > :is(td, th) { border-width: 1px; border-style: none; }
table[rules=cols i] > tr > :is(td, th), table[rules=cols i] > :is(thead, tbody,
tfoot) > tr > :is(td, th) { border-width: 1px; border-style: none solid; }
table[rules=all i] > tr > :is(td, th), table[rules=all i] > :is(thead, tbody,
tfoot) > tr > :is(td, th) { border-width: 1px; border-style: solid; }
table[rules=groups i] > colgroup { border-left-width: 1px; border-left-style: solid; border-right-width: 1px; border-right-style: solid; }
table[rules=groups i] > :is(thead, tbody, tfoot) { border-top-width: 1px; border-top-style: solid; border-bottom-width: 1px; border-bottom-style: solid; }
table[rules=rows i] > tr, table[rules=rows i] > :is(thead, tbody, tfoot) > tr { border-top-width: 1px; border-top-style: solid; border-bottom-width: 1px; border-bottom-style: solid; }

/* Form controls, in the classic look the engine draws itself. */
input, select, button, textarea { display: inline-block; letter-spacing: initial; word-spacing: initial; line-height: initial; text-transform: initial; text-indent: initial; text-shadow: none; appearance: auto; font-family: sans-serif; font-size: 13.3333px; color: FieldText; background-color: Field; }
input, select, textarea { text-align: initial; }
input, textarea { padding: 1px 2px; border: 2px inset #767676; border-radius: 2px; }
input:not([type=image i], [type=range i], [type=checkbox i], [type=radio i]) { overflow: clip !important; overflow-clip-margin: 0 !important; }
textarea { white-space: pre-wrap; overflow-wrap: break-word; resize: both; overflow: auto; padding: 2px; vertical-align: text-bottom; }
input[type=checkbox i], input[type=radio i] { margin: 3px 3px 0 5px; padding: initial; border: initial; background-color: initial; width: 13px; height: 13px; box-sizing: border-box; }
input[type=radio i] { border-radius: 50%; }
button, input[type=button i], input[type=submit i], input[type=reset i] { display: inline-block; padding: 1px 6px; border: 2px outset #767676; border-radius: 3px; background-color: #efefef; color: black; text-align: center; cursor: default; box-sizing: border-box; }
/* An input button keeps its value on one line; a button element wraps. */
input[type=button i], input[type=submit i], input[type=reset i] { white-space: pre; }
button { padding: 1px 6px; }
input[type=image i] { padding: 0; border: 0; background: none; }
input[type=range i] { appearance: auto; width: 129px; height: 21px; padding: 0; border: 0; background: none; }
input[type=color i] { width: 50px; height: 27px; padding: 1px 2px; }
input[type=file i] { padding: 0; border: 0; background: none; }
select { padding: 0 2px; border: 1px solid #767676; border-radius: 2px; background-color: white; color: black; box-sizing: border-box; cursor: default; white-space: pre; }
select[multiple], select[size]:not([size="1"]) { overflow: auto; }
option, optgroup { display: none; }
input::placeholder, textarea::placeholder { color: #757575; }
input:disabled, select:disabled, button:disabled, textarea:disabled, optgroup:disabled,
option:disabled, fieldset:disabled { color: GrayText; cursor: default; }
button:disabled, input[type=button i]:disabled, input[type=submit i]:disabled,
input[type=reset i]:disabled { background-color: rgba(239, 239, 239, 0.3); border-color: rgba(118, 118, 118, 0.3); }
label { cursor: default; }
meter { appearance: auto; display: inline-block; width: 5em; height: 1em; vertical-align: -0.2em; }
progress { appearance: auto; display: inline-block; width: 10em; height: 1em; vertical-align: -0.2em; background-color: #e6e6e6; border-radius: 2px; }
)css";

// Kept apart from the main text so that quirks_sheet() parses it on its own, at its first call.
// The table rule stops inheritance at the table: with a 20px font on body, table text falls back
// to the initial size, and a table inside center no longer takes its alignment. Header cells stay
// bold and centred, since the main sheet sets that on th itself. With border-box, a text input
// given width 100px is 100px wide in total; under content-box its 2px side paddings and 2px
// borders would make it 108px. Image inputs are left out and keep their sizing.
const std::string_view quirks_text = R"css(/* The quirks sheet: applied after the user-agent sheet, only in quirks mode. */
table { font-size: initial; font-weight: initial; font-style: initial; font-variant: initial; white-space: initial; line-height: initial; text-align: initial; }
input:not([type=image i]), textarea { box-sizing: border-box; }
form { margin-bottom: 1em; }
img[align=left i] { margin-right: 3px; }
img[align=right i] { margin-left: 3px; }
)css";

} // namespace hv::web::style
