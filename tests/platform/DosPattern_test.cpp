/*
 * Checks DosPattern against DOS wildcard rules: name and extension are compared as separate fields
 * of eight and three places, without regard to letter case. The second test shows that a host name
 * which is no valid short name matches nothing, not even "*.*".
 */
#include "platform/DosPattern.h"

#include <gtest/gtest.h>

namespace quild::platform {
namespace {

TEST(DosPatternTest, MatchesAsTheDirectorySearchDoes) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "readme", true},
      {"*.*", "FILES.BBS", true},
      {"*.*", "a.b", true},
      {"*", "readme", true},
      {"*", "a.txt", false},  // "*" alone: names without an extension only
      {"*.", "readme", true},
      {"*.", "a.txt", false},
      {"*.BAT", "dohatch.bat", true},  // letter case does not count
      {"*.bat", "DOHATCH.BAT", true},
      {"*.BAT", "dohatch.ba", false},
      {"?.BAT", "a.bat", true},
      {"?.BAT", "ab.bat", false},
      {"AB??.TXT", "ab.txt", true},  // "?" also matches no character
      {"AB??.TXT", "abcd.txt", true},
      {"AB??.TXT", "abcde.txt", false},
      {"A?C.TXT", "ac.txt", false},
      {"A*B.TXT", "axxxx.txt", true},  // "*" fills its field; what follows it counts for nothing
      {"FILES.B*", "files.bbs", true},
      {"FILES.B*", "files.b", true},
      {"FILES.B*", "files", false},
      {"FILE?.*", "file1.zip", true},
      {"LONGFILENAME.TXT", "longfile.txt", true},  // eight places, as DOS reads it
      {"FILES.BBS", "files.bbsx", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DosPattern(c.pattern).matches(c.name), c.matches) << c.pattern << " / " << c.name;
  }
}

TEST(DosPatternTest, OnlyValidShortNamesTakePart) {
  // "*.*" accepts every valid name, so a refusal here comes from the name itself: too long, no
  // base, a second or trailing dot, or a forbidden character.
  for (const char* name : {"longername.bat", "d.bats", ".profile", "a.b.c", "abc.", "a b.txt", "a+b.txt",
                           "a[1].txt", "a;b", "x*.txt", "x?.txt", "", "."}) {
    EXPECT_FALSE(DosPattern("*.*").matches(name)) << name;
  }
  for (const char* name : {"12345678.123", "a-b_c~d.$$$", "x!#%&'().@^{", "{`}.~"}) {
    EXPECT_TRUE(DosPattern("*.*").matches(name)) << name;
  }
}

}  // namespace
}  // namespace quild::platform
