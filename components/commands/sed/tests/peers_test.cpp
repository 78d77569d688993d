// sed against the host's sed: the corpus of tests/peers (see
// hv/commands/testing/peer_corpus.hpp).
#include <gtest/gtest.h>

#include "hv/commands/testing/peer_corpus.hpp"

namespace hv::commands::sed {
namespace {

HV_PEER_CORPUS_TEST(SedPeers, "sed")

} // namespace
} // namespace hv::commands::sed
