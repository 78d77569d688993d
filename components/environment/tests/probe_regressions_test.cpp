// Faults the random action probe found, each kept as the smallest world that shows it.
#include <gtest/gtest.h>

#include "environment_fixture.hpp"

namespace hv::environment {
namespace {

using testing::action;
using testing::parse;

struct Desk {
    Environment environment = testing::build({ { { "m", "virtual-ubuntu" } } });
    std::string id;

    Desk() { id = HV_MUST(environment.environment(testing::config({ "m" }, { "application.v1", "pointer.v1" }, { "semantic.v1" }))); }

    Result<json::Value> pointer(std::string op, std::string payload)
    {
        return environment.dispatch(id, "agent", action("pointer.v1", op, "m", std::move(payload)));
    }
    const MachineSession& machine() const { return environment.sessions().at(id).machines.at("m"); }
};

// A view size larger than any frame once stuck as the machine's viewport, so every
// later pointer action composed its frame at that size and failed.
TEST(ProbeRegressions, OversizedPointerViewIsNotKept)
{
    struct Case {
        const char* payload;
        std::optional<Size> kept;
    };
    const Case cases[] = {
        { R"({"x": 5, "y": 5, "width": 8192, "height": 8192})", std::nullopt },
        { R"({"x": 5, "y": 5, "width": 4097, "height": 4096})", std::nullopt },
        // A width that is no size keeps the screen's; the height is capped at 8192.
        { R"({"x": 5, "y": 5, "width": 1e300, "height": 100000})", Size { 1280, 8192 } },
        { R"({"x": 5, "y": 5, "width": 4096, "height": 4096})", Size { 4096, 4096 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        Desk desk;
        (void)desk.pointer("click", c.payload);
        EXPECT_EQ(desk.machine().viewport, c.kept);
        auto later = desk.pointer("click", R"({"x": 5, "y": 5})");
        EXPECT_TRUE(later) << later.error().message;
    }
}

} // namespace
} // namespace hv::environment
