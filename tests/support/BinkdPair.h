#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace quild::test {

// Two binkd nodes on 127.0.0.1, each in a folder of its own under `root`:
// ours, 2:250/1, which calls, and its downlink 2:250/2, which answers. Both
// know the same session password, so what arrives lies in the downlink's
// secure inbound. The ports are picked free at run time, so that tests in
// parallel do not clash. Nothing is installed here: binkd is Debian's.
class BinkdPair {
 public:
  static constexpr const char* kProgram = "/usr/sbin/binkd";
  static constexpr const char* kOurAddress = "2:250/1";
  static constexpr const char* kDownlinkAddress = "2:250/2";

  static bool available();

  explicit BinkdPair(const std::filesystem::path& root);
  ~BinkdPair();
  BinkdPair(const BinkdPair&) = delete;
  BinkdPair& operator=(const BinkdPair&) = delete;

  // Our node's outbound of zone 2, as its domain line names it.
  std::filesystem::path ourOutbound() const { return ours_ / "outb"; }
  std::filesystem::path downlinkInbound() const { return downlink_ / "in"; }

  // Runs our node's binkd as the user `user` with the group `group` and its
  // other groups, as Debian's unit runs it as ftn: its folder is given to it.
  void runOursAs(const std::string& user, const std::string& group);

  // Starts the downlink's server (binkd -s) and waits until it listens.
  void startDownlink();
  // Runs our node's poll (binkd -p) until it quits, for `limit` at most. True
  // when both sides logged the session as done and good.
  bool poll(std::chrono::seconds limit = std::chrono::seconds(20));
  // Ends the downlink's server; the destructor does it too.
  void stopDownlink();

  std::string ourLog() const;
  std::string downlinkLog() const;

 private:
  std::filesystem::path ours_;
  std::filesystem::path downlink_;
  std::vector<std::string> oursAs_;  // setpriv's words, when our binkd runs as another user
  int downlinkPort_ = 0;
  pid_t server_ = -1;
};

}  // namespace quild::test
