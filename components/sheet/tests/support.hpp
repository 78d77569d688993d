// Helpers of the spreadsheet engine's tests.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "hv/base/digest.hpp"
#include "hv/sheet/json_io.hpp"

namespace hv::sheet::testing {

// The record read from text and written back, or the reader's message. The text is
// read both ways, straight and from its buffered form, which must agree.
template <typename T>
std::string round_trip(const std::string& text)
{
    auto read = from_text<T>(text);
    std::string result = read ? to_text(*read) : read.error().display();
    json::TextReader reader(text);
    try {
        json::Value content = reader.parse_content();
        reader.finish();
        auto buffered = from_json<T>(content);
        EXPECT_EQ(buffered ? to_text(*buffered) : buffered.error().display(), result) << "read from the buffered form";
    } catch (json::Error&) {
    }
    return result;
}

// The digest of a text, for comparing with the digest written straight from a record.
inline std::uint64_t digest_of_text(const std::string& text)
{
    Digest d;
    d.write_all(text);
    return d.finish();
}

// The record written as text is `text`, and written into a Digest gives the digest
// of those bytes.
template <typename T>
void expect_bytes(const T& record, const std::string& text)
{
    EXPECT_EQ(to_text(record), text);
    EXPECT_EQ(digest(record), digest_of_text(text));
}

} // namespace hv::sheet::testing

#include "hv/sheet/parser.hpp"

namespace hv::sheet::testing {

// The shape of a tree in prefix notation: Pow(Neg(2),2), Ref(Sheet1!$A$1),
// Call SUM(Range(A1:B2)), Array{1,2;3,4}.
std::string shape(const Expr& expr);

} // namespace hv::sheet::testing
