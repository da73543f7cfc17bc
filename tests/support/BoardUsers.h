#pragma once

#include <string>

namespace quild::test {

// The users of a board whose binkd runs as a user of its own, as Debian's
// binkd runs as ftn: binkd's user, whose group is binkd's, and the board's
// user, a member of that group. They are made when missing, which only root
// can do; they stay for the next test.
struct BoardUsers {
  static constexpr const char* kGroup = "quild-ftn";
  static constexpr const char* kBinkd = "quild-binkd";
  static constexpr const char* kBoard = "quild-bbs";

  // Whether they are there (made now where missing); else `why` says why not.
  static bool ready(std::string& why);
};

}  // namespace quild::test
