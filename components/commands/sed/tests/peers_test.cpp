// sed against the host's sed: the corpus of tests/peers (see
// hv/commands/testing/peer_corpus.hpp).
#include <gtest/gtest.h>

#include "hv/commands/testing/peer_corpus.hpp"

namespace hv::commands::sed {
namespace {

TEST(SedPeers, CorpusAgreesWithTheHostsSed)
{
    if (!testing::have_tool("sed") || !testing::have_tool("bash"))
        GTEST_SKIP() << "the host has no sed or bash";
    const std::filesystem::path peers = std::filesystem::path(HV_GOLDEN_DIR).parent_path() / "peers";
    testing::check_peer_corpus(peers / "sed.corpus", peers / "sed.differences");
}

} // namespace
} // namespace hv::commands::sed
