// The workbook's JSON form: the spreadsheet application's state is written into every
// state hash (text and Digest) and read back on import. A sheet of 10,000 mixed cells:
// numbers, texts, booleans and errors, a quarter of them formulas, some styled. Writing
// is to hold at 300 MB/s or more; reading, every formula parsed again, within 20 ms.
#include <string>

#include <benchmark/benchmark.h>

#include "hv/base/digest.hpp"
#include "hv/sheet/json_io.hpp"
#include "hv/sheet/parser.hpp"
#include "hv/sheet/workbook.hpp"

namespace {

using namespace hv::sheet;

// Fills the sheet row by row, eight cells to a row, from the index alone, so the three benchmarks
// below work on equal content and their byte rates can be compared.
Workbook mixed_workbook(std::uint32_t cell_count)
{
    Workbook workbook = Workbook::with_sheet("Data");
    Sheet& sheet = workbook.sheets[0];
    Style money { .format = "#,##0.00", .bold = true, .align = Align::Right, .fill = Color { 255, 255, 0 } };
    money.borders.bottom = Edge { Line::Thin, Color { 0, 0, 0 } };
    const char* formulas[] = { "=SUM(A1:A{0})*2", "=IF(B{0}>10,\"big\",\"small\")", "=AVERAGE($C$1:C{0})+Total", "=ROUND(D{0}/3,2)&\" units\"" };
    for (std::uint32_t i = 0; i < cell_count; ++i) {
        // The column also tells the kind, as i % 8 picks both: 10,000 cells make 1,250 rows with
        // numbers in A, B and E, texts in C, booleans in D, errors in F and formulas in G and H.
        Cell cell { i / 8, i % 8 };
        CellData data;
        switch (i % 8) {
        case 0:
        case 1: data.input = Value::number(i * 1.25 + 0.1); break;
        // JSON has to escape the quotes, and the dash and the ï lie outside ASCII, so these texts
        // are more than plain runs to copy.
        case 2: data.input = Value::text("Item \"" + std::to_string(i) + "\" — naïve"); break;
        case 3: data.input = Value::boolean(i % 3 == 0); break;
        case 4: data.input = Value::number(i / 7.0); break;
        case 5: data.input = Value::error(ErrorKind::NA); break;
        default: {
            // Cell 14 is row 1, column 6 and takes formulas[2], which becomes
            // =AVERAGE($C$1:C2)+Total. Only the first {0} is replaced, and replace() throws if a
            // template has none.
            std::string text = formulas[i % 4];
            auto at = text.find("{0}");
            text.replace(at, 3, std::to_string(cell.row + 1));
            data.input = Input(*parser::parse(text));
        }
        }
        data.value = data.input.if_value() ? *data.input.if_value() : Value::number(i * 0.5);
        // Five and eight share no factor, so the styled cells spread over all eight columns.
        if (i % 5 == 0)
            data.style = money;
        sheet.cells[cell] = std::move(data);
    }
    // The name covers A1:A10. It can follow the formulas that use it, since the parser is given
    // only their text.
    workbook.names["Total"] = { "Data", Range { { 0, 0 }, { 9, 0 } } };
    return workbook;
}

void WorkbookJsonIntoText(benchmark::State& state)
{
    Workbook workbook = mixed_workbook(10000);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = to_text(workbook);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(WorkbookJsonIntoText)->Unit(benchmark::kMillisecond);

void WorkbookJsonIntoDigest(benchmark::State& state)
{
    Workbook workbook = mixed_workbook(10000);
    // The digest loop yields no text to measure, so the length is taken once, outside the timing,
    // and the rate counts the same JSON bytes as above.
    const std::size_t bytes = to_text(workbook).size();
    for (auto _ : state) {
        hv::Digest digest;
        write_digest(digest, workbook);
        benchmark::DoNotOptimize(digest.finish());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(WorkbookJsonIntoDigest)->Unit(benchmark::kMillisecond);

void WorkbookJsonRead(benchmark::State& state)
{
    const std::string text = to_text(mixed_workbook(10000));
    for (auto _ : state) {
        auto workbook = from_text<Workbook>(text);
        // The dereference relies on the read succeeding, which means from_text() must accept
        // whatever to_text() writes.
        benchmark::DoNotOptimize(workbook->sheets.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(WorkbookJsonRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
