// The builders with which services answer data, plain text and native pages.
#include "hv/protocol/http.hpp"

#include "hv/json/codec.hpp"
#include "hv/protocol/page.hpp"

namespace hv::protocol {

namespace {

HttpResponse answer(std::uint16_t status, std::string_view content_type, std::string_view body)
{
    return HttpResponse { .status = status, .headers = { { "content-type", std::string(content_type) } }, .body = to_bytes(body) };
}

} // namespace

Result<HttpResponse> HttpResponse::json_written(std::uint16_t status, const void* value,
    void (*write)(::hv::json::Writer&, const void*))
{
    // The compact writer has no failure of its own: every value with a JSON form is
    // written (non-finite floats as null), so the answer is always built.
    ::hv::json::Writer writer;
    write(writer, value);
    return answer(status, "application/json", writer.take());
}

HttpResponse HttpResponse::text(std::uint16_t status, std::string_view text)
{
    return answer(status, "text/plain; charset=utf-8", text);
}

Result<HttpResponse> HttpResponse::page(const Page& page)
{
    return answer(200, "application/vnd.halvane.page+json", ::hv::json::to_text(page));
}

} // namespace hv::protocol
