/*
 * Runs queueLink on a temporary tree with the real host's file, clock and signal services, then
 * compares the fates it reports with the files it leaves. Each test places TICs, spool folders and
 * records, changes the tree to suit the case, queues the records for one link, and reads the flow
 * file back. The placing has to come first, since the arranged troubles damage or replace what was
 * placed.
 */
#include "fileecho/LinkQueue.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/PosixHost.h"
#include "platform/ProcessStart.h"
#include "support/TempTree.h"

namespace quild::fileecho {
namespace {

namespace fs = std::filesystem;

// Flow and busy files are named after net and node in four hexadecimal digits each: 250 is 00fa
// and 2 is 0002, which gives the 00fa0002 used below.
constexpr FtnAddress kLink{2, 250, 2, 0};

// Links deferred on the real host: for each, a TIC, its spool folder holding
// the file, and its record, in the outbound, which is also the TIC folder.
struct Deferred {
  Deferred() { tree.mkdir("outb"); }

  std::string at(std::string_view relative) const { return tree.path(relative).string(); }
  std::string spooled(const std::string& base, const std::string& file = "GAME.ZIP") const {
    return at("outb/quild-spool/" + base + "/" + file);
  }
  std::string tic(const std::string& base) const { return at("outb/" + base + ".TIC"); }
  // The two lines a hatch queues for the TIC `base`.
  std::string lines(const std::string& base, const std::string& file = "GAME.ZIP") const {
    std::string lines = "^";
    lines += spooled(base, file) + "\r\n^" + tic(base) + "\r\n";
    return lines;
  }

  // A TIC `base` of `file` in `area`, its spool and, with `record`, its
  // pending record for `link`.
  Owed place(const std::string& base, const std::string& area = "NEWFILES", const std::string& file = "GAME.ZIP",
             FtnAddress link = kLink) const {
    // The TIC names the same area and file as the Owed returned below, so the two agree on what
    // was hatched.
    tree.write("outb/" + base + ".TIC", "Area " + area + "\r\nFile " + file + "\r\n");
    tree.write("outb/quild-spool/" + base + "/" + file, "bytes of " + base);
    // The text is no real record: the tests hand the Owed itself to queueLink and only look at
    // whether this file is still there.
    tree.write("outb/" + base + ".PND", "a record");
    return {{link, Flavour::Normal, area, file, spooled(base, file), tic(base)}, base + ".PND"};
  }

  LinkOutcome queue(const std::vector<Owed>& owed) {
    Configuration config;
    // Zone 2 is our own, so links of zone 2 have their flow files in the outbound itself, while a
    // link of zone 1 gets the folder outb.001 beside it.
    config.address = {2, 250, 1, 0};
    config.outbound = at("outb");
    config.tics = at("outb");
    // The result is either the folders or something else; in the second case std::get below
    // throws, and the test ends there.
    auto opened = openSpoolFolders(roles, config, "bbs");
    EXPECT_TRUE(std::holds_alternative<SpoolFolders>(opened));
    // Pointers into the caller's vector, in its order. They stay valid because that vector lives
    // and keeps its size until the call is over.
    std::vector<const Owed*> records;
    for (const auto& each : owed) records.push_back(&each);
    return queueLink(roles, std::get<SpoolFolders>(opened), us, records);
  }

  test::TempTree tree;
  platform::PosixHost host{{}};
  // Made from the members of host, so host has to be declared before it.
  QueueRoles roles{host.disk, host.handles, host.spooling, host.clock, host.signals};
  // This test process as the holder of a busy flag: its process id, host name and start time.
  const BusyNote us{::getpid(), platform::hostName(), platform::processStartTime()};
};

// One trouble or none, for a single record, and what has to come of it.
struct QueueCase {
  const char* what;
  // Runs after the TIC, spool folder and record are placed and before the queueing.
  std::function<void(Deferred&)> arrange;
  FtnAddress link;
  Fate fate;
  bool busy;
  std::string reason;               // "{outb}" for the outbound's path
  std::optional<std::string> flow;  // its bytes after, "{lines}" for the two lines; nothing: no flow file
};

TEST(LinkQueueTest, QueuedDeferredOrGone) {
  // A flow file that lists the TIC already, even as sent, counts as queued and gets no second
  // line. The whole path has to match: a line for QH000001.TICX is another file, and as it has no
  // line end, CR LF is added before the new lines. A flag written in capitals holds the link too,
  // though the reason names it in small letters.
  const QueueCase cases[] = {
      {"a free link", [](Deferred&) {}, kLink, Fate::Queued, false, "", "{lines}"},
      {"a busy link, its flag in capitals", [](Deferred& d) { d.tree.write("outb/00FA0002.BSY", "4242 binkd\n"); },
       kLink, Fate::Deferred, true, "the link is busy ({outb}/00fa0002.bsy is there)", std::nullopt},
      {"a flag left by a quild-hatch that was killed",
       [](Deferred& d) {
         // The child ends at once and is waited for, so its process id belongs to a process that
         // is gone. The flag carries this host's name, so it can be told to be left over, and it
         // must not hold the link.
         const pid_t child = ::fork();
         if (child == 0) ::_exit(0);
         ::waitpid(child, nullptr, 0);
         d.tree.write("outb/00fa0002.bsy", busyNoteText({child, d.us.host, 1}));
       },
       kLink, Fate::Queued, false, "", "{lines}"},
      {"a folder in the flow file's place", [](Deferred& d) { d.tree.mkdir("outb/00fa0002.flo"); }, kLink,
       Fate::Deferred, false, "cannot write to the flow file {outb}/00fa0002.flo (access denied)", std::nullopt},
      {"a read-only flow file",
       [](Deferred& d) {
         // The mode is set after the write, as the file could not be filled otherwise. The line in
         // it has to survive the refusal.
         d.tree.write("outb/00fa0002.flo", "/srv/other.zip\r\n");
         fs::permissions(d.tree.path("outb/00fa0002.flo"), fs::perms::owner_read);
       },
       kLink, Fate::Deferred, false, "cannot write to the flow file {outb}/00fa0002.flo (access denied)",
       "/srv/other.zip\r\n"},
      {"a flow file that lists the TIC already",
       [](Deferred& d) { d.tree.write("outb/00fa0002.flo", d.lines("QH000001")); }, kLink, Fate::Queued, false, "",
       "{lines}"},
      {"a flow file that lists it as sent",
       [](Deferred& d) { d.tree.write("outb/00fa0002.flo", std::string("~").append(d.tic("QH000001")).append("\n")); },
       kLink, Fate::Queued, false, "", "~{outb}/QH000001.TIC\n"},
      {"a flow file that lists another TIC whose name begins alike",
       [](Deferred& d) { d.tree.write("outb/00fa0002.flo", std::string("^").append(d.tic("QH000001")).append("X")); },
       kLink, Fate::Queued, false, "", "^{outb}/QH000001.TICX\r\n{lines}"},
      {"the TIC gone", [](Deferred& d) { fs::remove(d.tree.path("outb/QH000001.TIC")); }, kLink, Fate::Gone, false,
       "its TIC {outb}/QH000001.TIC is gone", std::nullopt},
      {"a link in the TIC's place",
       [](Deferred& d) {
         fs::remove(d.tree.path("outb/QH000001.TIC"));
         // The target is an existing regular file, so a check that followed the link would accept
         // it. The record is deferred and not gone, because something still stands in the TIC's
         // place.
         fs::create_symlink("/etc/passwd", d.tree.path("outb/QH000001.TIC"));
       },
       kLink, Fate::Deferred, false, "its TIC {outb}/QH000001.TIC is not a file", std::nullopt},
      {"a zone folder that cannot be made", [](Deferred& d) { d.tree.write("outb.001", "a file"); },
       FtnAddress{1, 104, 36, 0}, Fate::Deferred, false, "cannot make the folder {outb}.001 (access denied)",
       std::nullopt},
      {"a zone folder that is a link",
       [](Deferred& d) {
         // An empty folder that would take the flow file if the link were followed; the last check
         // of the loop looks whether it is still empty.
         d.tree.mkdir("elsewhere");
         fs::create_symlink(d.tree.path("elsewhere"), d.tree.path("outb.001"));
       },
       FtnAddress{1, 104, 36, 0}, Fate::Deferred, false, "cannot make the folder {outb}.001 (access denied)",
       std::nullopt},
      {"a point folder that is a link",
       [](Deferred& d) {
         d.tree.mkdir("elsewhere");
         fs::create_symlink(d.tree.path("elsewhere"), d.tree.path("outb/00fa0002.pnt"));
       },
       FtnAddress{2, 250, 2, 1}, Fate::Deferred, false, "cannot make the folder {outb}/00fa0002.pnt (access denied)",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new tree for each case, so that no flag, flow file or link is carried over to the next.
    Deferred deferred;
    Owed owed = deferred.place("QH000001", "NEWFILES", "GAME.ZIP", c.link);
    c.arrange(deferred);
    const LinkOutcome outcome = deferred.queue({owed});
    // Puts the real values in for the marks, the first occurrence of each only, so an expected
    // text may hold a mark once.
    const auto filled = [&](std::string text) {
      for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{lines}", deferred.lines("QH000001")},
                                        {"{outb}", deferred.at("outb")}}) {
        if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
      }
      return text;
    };
    // Stops here if there is no record, since the lines below index it.
    ASSERT_EQ(outcome.records.size(), 1u);
    EXPECT_EQ(outcome.records[0].fate, c.fate);
    EXPECT_EQ(outcome.busy, c.busy);
    EXPECT_EQ(outcome.records[0].reason, filled(c.reason));
    EXPECT_TRUE(outcome.stays.empty());
    // Zone 1 is outb.001, where 104 is 0068 and 36 is 0024 in hexadecimal. A point's flow file
    // lies in its node's .pnt folder and is named after the point in eight digits, here 00000001.
    const std::string flow = c.link.zone != 2    ? "outb.001/00680024.flo"
                             : c.link.point != 0 ? "outb/00fa0002.pnt/00000001.flo"
                                                 : "outb/00fa0002.flo";
    if (c.flow) {
      EXPECT_EQ(deferred.tree.read(flow), filled(*c.flow));
    } else {
      // Asks for a regular file and not for mere existence, because one case has a folder of that
      // name there.
      EXPECT_FALSE(fs::is_regular_file(deferred.tree.path(flow)));
    }
    EXPECT_EQ(deferred.tree.exists("outb/QH000001.PND"), c.fate != Fate::Gone)
        << "a record goes here only when nothing is owed; a queued one its caller removes";
    // A queued file is still to be sent from its spool folder, and a deferred one is still owed,
    // so both keep it. When the TIC is gone, the folder goes with the record.
    EXPECT_EQ(deferred.tree.exists("outb/quild-spool/QH000001"), c.fate != Fate::Gone);
    EXPECT_FALSE(deferred.tree.exists("outb/00fa0002.bsy")) << "no flag of ours stays";
    // The existence test comes first because is_empty throws on a path that is not there, and most
    // cases make no such folder.
    EXPECT_TRUE(!deferred.tree.exists("elsewhere") || fs::is_empty(deferred.tree.path("elsewhere")))
        << "nothing made through a link";
  }
}

// A file hatched again before it was sent: the flow file's lines for the
// earlier hatch of the same file in the same area go as the new ones come,
// and so do its TIC and its spool folder; everything else stays as it is,
// byte for byte.
TEST(LinkQueueTest, AnUnsentEarlierHatchOfTheSameFileInTheSameAreaIsReplaced) {
  const struct {
    const char* what;
    std::string area;  // of the earlier hatch
    std::string file;  // its file
    char dataMark;     // its data line's directive
    // This mark decides: with the TIC unsent the earlier hatch is replaced even if its data file
    // has gone out, and with both sent its lines and files are left alone.
    char ticMark;      // its TIC line's directive
    bool replaced;
  } cases[] = {
      {"the same file, unsent", "NEWFILES", "GAME.ZIP", '^', '^', true},
      {"the same, its name and area in another case", "newfiles", "game.zip", '^', '^', true},
      {"the data file sent, the TIC not yet", "NEWFILES", "GAME.ZIP", '~', '^', true},
      {"both sent", "NEWFILES", "GAME.ZIP", '~', '~', false},
      {"another area", "GAMES", "GAME.ZIP", '^', '^', false},
      {"another file", "NEWFILES", "TOOL.ARJ", '^', '^', false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Deferred deferred;
    const Owed earlier = deferred.place("QH000001", c.area, c.file);
    // Without its record the earlier hatch is one already queued, known only by its flow file
    // lines, TIC and spool folder.
    fs::remove(deferred.tree.path("outb/QH000001.PND"));
    // Lines of other programs: one sent, one without a directive and ended by LF alone. Neither
    // may be changed or given another line end.
    const std::string others = "~/srv/sent.zip\r\n/srv/other.zip\n";
    std::string earlierLines = std::string(1, c.dataMark) + earlier.record.dataPath + "\r\n" +
                               std::string(1, c.ticMark) + earlier.record.ticPath + "\r\n";
    // With a foreign line after them, the earlier lines have to be cut from the middle, while the
    // new ones go to the end.
    deferred.tree.write("outb/00fa0002.flo", others + earlierLines + "^/srv/another.tic\r\n");
    const Owed later = deferred.place("QH000002");
    const LinkOutcome outcome = deferred.queue({later});
    EXPECT_EQ(outcome.records[0].fate, Fate::Queued);
    EXPECT_TRUE(outcome.stays.empty());
    EXPECT_EQ(deferred.tree.read("outb/00fa0002.flo"),
              others + (c.replaced ? "" : earlierLines) + "^/srv/another.tic\r\n" + deferred.lines("QH000002"));
    EXPECT_EQ(deferred.tree.exists("outb/QH000001.TIC"), !c.replaced);
    EXPECT_EQ(deferred.tree.exists("outb/quild-spool/QH000001"), !c.replaced);
    EXPECT_TRUE(deferred.tree.exists("outb/QH000002.TIC"));
  }
}

// Records of one link, oldest first: of two for the same file in the same
// area only the later is queued, and the earlier goes with its TIC, its
// spool folder and its record.
TEST(LinkQueueTest, OfTwoRecordsForTheSameFileOnlyTheLaterIsQueued) {
  Deferred deferred;
  const Owed first = deferred.place("QH000001");
  // A different file between the two, to show that it is neither replaced nor moved out of its
  // order.
  const Owed tool = deferred.place("QH000002", "NEWFILES", "TOOL.ARJ");
  const Owed second = deferred.place("QH000003");
  const LinkOutcome outcome = deferred.queue({first, tool, second});
  ASSERT_EQ(outcome.records.size(), 3u);
  EXPECT_EQ(outcome.records[0].fate, Fate::Replaced);
  EXPECT_EQ(outcome.records[1].fate, Fate::Queued);
  EXPECT_EQ(outcome.records[2].fate, Fate::Queued);
  // The lines follow the order of the records that are left, and the first record never gets any.
  EXPECT_EQ(deferred.tree.read("outb/00fa0002.flo"),
            deferred.lines("QH000002", "TOOL.ARJ") + deferred.lines("QH000003"));
  // A replaced record's own file is removed by queueLink, unlike that of a queued one, which is
  // left to the caller.
  for (const char* gone : {"outb/QH000001.TIC", "outb/QH000001.PND", "outb/quild-spool/QH000001"}) {
    EXPECT_FALSE(deferred.tree.exists(gone)) << gone;
  }
}

}  // namespace
}  // namespace quild::fileecho
