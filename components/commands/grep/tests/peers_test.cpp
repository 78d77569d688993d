// grep against the host's grep: the corpus of tests/peers (see
// hv/commands/testing/peer_corpus.hpp).
#include <gtest/gtest.h>

#include "hv/commands/testing/peer_corpus.hpp"

namespace hv::commands::grep {
namespace {

HV_PEER_CORPUS_TEST(GrepPeers, "grep")

} // namespace
} // namespace hv::commands::grep
