// awk against the host's awk: the corpus of tests/peers (see
// hv/commands/testing/peer_corpus.hpp).
#include <gtest/gtest.h>

#include "hv/commands/testing/peer_corpus.hpp"

namespace hv::commands::awk {
namespace {

HV_PEER_CORPUS_TEST(AwkPeers, "awk")

} // namespace
} // namespace hv::commands::awk
