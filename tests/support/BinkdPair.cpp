/*
 * Two linked binkd nodes share one session password, and a poll counts as good only when both ends
 * say so.
 */
#include "support/BinkdPair.h"

namespace quild::test {

BinkdPair::BinkdPair(const std::filesystem::path& root)
    : nodes_(root), ours_(nodes_.add("ours", kOurAddress)), downlink_(nodes_.add("downlink", kDownlinkAddress)) {
  BinkdNodes::link(ours_, downlink_, "TestPw");
}

bool BinkdPair::poll(std::chrono::seconds limit) {
  // The downlink's log is looked at only after our poll succeeds, for up to five seconds beyond
  // `limit`.
  return ours_.poll({&downlink_}, limit) &&
         downlink_.waitForLog(std::string("done (from ") + kOurAddress + "@fidonet, OK", std::chrono::seconds(5));
}

}  // namespace quild::test
