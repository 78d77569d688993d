// Cost of measuring interface text: the width of a typical 40-character Latin label on
// the table path (advance and kerning tables, no shaping) in a kerned web typeface and
// in the interface typeface, and of one with accented letters, beside the same
// measurement of a 40-character line that needs the shaped layout (a Hebrew word among
// Latin ones), and the wrapping of a paragraph into lines; and tracing a terminal's
// painted rows back to its transcript where nearly every place almost fits.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "hv/text/metrics/measure.hpp"
#include "hv/text/reflow.hpp"

namespace {

using namespace hv::text;
using namespace hv::text::metrics;

const std::string latin_label = "Settings: Display, Network and Sound (3)"; // 40 characters
const std::string accented_label = "Pr\xC3\xA9" "f\xC3\xA9rences: \xC3\x89" "cran, R\xC3\xA9seau et Son (d\xC3\xA9j\xC3\xA0)"; // 40 characters
const std::string shaped_label = "Open \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D in a new window now, please"; // 40 characters
const std::string paragraph =
    "The quick brown fox jumps over the lazy dog while the five boxing wizards jump quickly; "
    "pack my box with five dozen liquor jugs and sphinx of black quartz, judge my vow.";

void table_path_text_width(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(text_width(Typeface::arimo, Style{}, latin_label, 14));
}
BENCHMARK(table_path_text_width);

void table_path_text_width_interface_face(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(text_width(Typeface::deja_vu, Style{}, latin_label, 14));
}
BENCHMARK(table_path_text_width_interface_face);

void table_path_text_width_accented(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(text_width(Typeface::arimo, Style{}, accented_label, 14));
}
BENCHMARK(table_path_text_width_accented);

void shaped_path_text_width(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(text_width(Typeface::arimo, Style{}, shaped_label, 14));
}
BENCHMARK(shaped_path_text_width);

void wrap_paragraph(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(wrap(Typeface::arimo, Style{}, paragraph, 14, 240));
}
BENCHMARK(wrap_paragraph);

// A terminal's rows traced back to its transcript: 64 commands that each printed one
// long line of the same letter, 40 painted rows of it and the typed line under them,
// which is in no line, so no place fits.
void reflow_repetitive_transcript(benchmark::State& state)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 64; ++i) {
        lines.push_back("$ cat big");
        lines.push_back(std::string(4000, 'a'));
    }
    std::vector<std::string> rows(40, std::string(80, 'a'));
    rows.push_back("$ typing");
    for (auto _ : state)
        benchmark::DoNotOptimize(reflow(lines, rows));
}
BENCHMARK(reflow_repetitive_transcript)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
