/*
 * Gives StandInApp its JSON form by field name and hands out one shared MemberKind for it, built
 * on the first call and then reused.
 */
#include "stand_in_app.hpp"

#include "hv/json/record.hpp"

namespace hv::applications::testing {

HV_JSON_RECORD(StandInApp, "StandInApp",
    field("base", &StandInApp::base),
    field("items", &StandInApp::items),
    field("selected", &StandInApp::selected),
    field("status", &StandInApp::status),
    field("open", &StandInApp::open).or_default())

const MemberKind& stand_in_member()
{
    static const MemberKind kind = member_kind<StandInApp>();
    return kind;
}

} // namespace hv::applications::testing
