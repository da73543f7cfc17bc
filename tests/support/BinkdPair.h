#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "support/BinkdNodes.h"

namespace quild::test {

// Two binkd nodes on 127.0.0.1, each in a folder of its own under `root`:
// ours, 2:250/1, which calls, and its downlink 2:250/2, which answers. Both
// know the same session password, so what arrives lies in the downlink's
// secure inbound.
class BinkdPair {
 public:
  static constexpr const char* kProgram = BinkdNodes::kProgram;
  static constexpr const char* kOurAddress = "2:250/1";
  static constexpr const char* kDownlinkAddress = "2:250/2";

  static bool available() { return BinkdNodes::available(); }

  explicit BinkdPair(const std::filesystem::path& root);

  // Our node's outbound of zone 2, as its domain line names it.
  std::filesystem::path ourOutbound() const { return ours_.outbound(); }
  std::filesystem::path downlinkInbound() const { return downlink_.inbound(); }

  // Runs our node's binkd as the user `user` with the group `group` and its
  // other groups, as Debian's unit runs it as ftn: its folder is given to it.
  void runOursAs(const std::string& user, const std::string& group) { ours_.runAs(user, group); }

  // Starts the downlink's server (binkd -s) and waits until it listens.
  void startDownlink() { downlink_.start(); }
  // Runs our node's poll (binkd -p) until it quits, for `limit` at most. True
  // when both sides logged the session as done and good.
  bool poll(std::chrono::seconds limit = std::chrono::seconds(20));
  // Ends the downlink's server; the destructor does it too.
  void stopDownlink() { downlink_.stop(); }

  std::string ourLog() const { return ours_.log(); }
  std::string downlinkLog() const { return downlink_.log(); }

 private:
  BinkdNodes nodes_;
  BinkdNode& ours_;
  BinkdNode& downlink_;
};

}  // namespace quild::test
