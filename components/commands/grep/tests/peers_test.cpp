// grep against the host's grep: the corpus of tests/peers (see
// hv/commands/testing/peer_corpus.hpp).
#include <gtest/gtest.h>

#include "hv/commands/testing/peer_corpus.hpp"

namespace hv::commands::grep {
namespace {

TEST(GrepPeers, CorpusAgreesWithTheHostsGrep)
{
    if (!testing::have_tool("grep") || !testing::have_tool("bash"))
        GTEST_SKIP() << "the host has no grep or bash";
    const std::filesystem::path peers = std::filesystem::path(HV_GOLDEN_DIR).parent_path() / "peers";
    testing::check_peer_corpus(peers / "grep.corpus", peers / "grep.differences");
}

} // namespace
} // namespace hv::commands::grep
