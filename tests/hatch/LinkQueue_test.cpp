/*
 * Runs queuePending against a real temporary outbound and checks what one deferred link ends as:
 * queued, still deferred, or gone. Each table row disturbs a fresh Deferred fixture, queues its
 * record for the row's link, then compares the outcome with the flow file and the record left on
 * disk. Rows write expected text with marks, because the temporary folder's path is known only at
 * run time. In these rows the record survives exactly when the state is Deferred, so a later try
 * still has it to work from.
 */
#include "hatch/LinkQueue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/PosixHost.h"
#include "support/TempTree.h"

namespace quild::hatch {
namespace {

namespace fs = std::filesystem;

// One deferred link, 2:250/2 (or another), on the real host: the TIC and its
// record in the outbound, which is also the TIC folder.
struct Deferred {
  Deferred() {
    tree.mkdir("outb");
    tree.write("outb/QH000001.TIC", "Area NEWFILES\r\n");
    tree.write("outb/QH000001.PND", "a record");
  }

  std::string at(std::string_view relative) const { return tree.path(relative).string(); }
  // The two lines that queueing adds to a flow file: the plain path of the file, then the TIC's
  // path behind "^". Both end in CR LF, and the test compares them byte for byte.
  std::string lines(std::string_view tic = "outb/QH000001.TIC") const {
    return at("dl/GAME.ZIP") + "\r\n^" + at(tic) + "\r\n";
  }

  QueueOutcome queue(const FtnAddress& link) {
    // dl/GAME.ZIP is named here but the fixture does not create it, so a Queued result does not
    // depend on that file being there.
    const PendingRecord record{link,       Flavour::Normal,   "NEWFILES",
                               "GAME.ZIP", at("dl/GAME.ZIP"), at("outb/QH000001.TIC")};
    // The 2 beside the outbound is its own zone: links of zone 2 use outb itself, while the zone 1
    // row expects outb.001.
    return queuePending(roles, ::getpid(), {at("outb"), 2}, record, at("outb/QH000001.PND"));
  }

  // Members are initialised in this order: roles is built from parts of host, so host has to stay
  // above it.
  test::TempTree tree;
  platform::PosixHost host{{}};
  QueueRoles roles{host.disk, host.handles, host.spooling, host.clock, host.signals};
};

// One row: arrange changes the fixture before the call, and the remaining fields are what must
// hold after it.
struct QueueCase {
  const char* what;
  std::function<void(Deferred&)> arrange;
  FtnAddress link;
  LinkState state;
  bool busy;
  std::string reason;               // "{outb}" for the outbound's path
  std::optional<std::string> flow;  // its bytes after, "{lines}" for the two lines; nothing: no flow file
  bool recordStays;
};

TEST(LinkQueueTest, QueuedDeferredOrGone) {
  const FtnAddress link{2, 250, 2, 0};
  const QueueCase cases[] = {
      {"a free link", [](Deferred&) {}, link, LinkState::Queued, false, "", "{lines}", false},
      {"a busy link, its flag in capitals", [](Deferred& d) { d.tree.write("outb/00FA0002.BSY", "4242 binkd\n"); },
       link, LinkState::Deferred, true, "the link is busy ({outb}/00fa0002.bsy is there)", std::nullopt, true},
      {"a folder in the flow file's place", [](Deferred& d) { d.tree.mkdir("outb/00fa0002.flo"); }, link,
       LinkState::Deferred, false, "cannot write to the flow file {outb}/00fa0002.flo (access denied)", std::nullopt,
       true},
      {"a read-only flow file",
       [](Deferred& d) {
         // The earlier entry must still be there, byte for byte, after the refusal.
         d.tree.write("outb/00fa0002.flo", "/srv/other.zip\r\n");
         fs::permissions(d.tree.path("outb/00fa0002.flo"), fs::perms::owner_read);
       },
       link, LinkState::Deferred, false, "cannot write to the flow file {outb}/00fa0002.flo (access denied)",
       "/srv/other.zip\r\n", true},
      {"a flow file that lists the TIC already", [](Deferred& d) { d.tree.write("outb/00fa0002.flo", d.lines()); },
       link, LinkState::Queued, false, "", "{lines}", false},
      {"a flow file that lists it as sent",
       [](Deferred& d) {
         // A "~" line for this TIC counts as listed already. Nothing is added, and the line keeps
         // its bare LF.
         d.tree.write("outb/00fa0002.flo", std::string("~").append(d.at("outb/QH000001.TIC")).append("\n"));
       },
       link, LinkState::Queued, false, "", "~{outb}/QH000001.TIC\n", false},
      {"a flow file that lists another TIC whose name begins alike",
       [](Deferred& d) {
         // The existing line has no line end. The expected text shows one being supplied before
         // the two new lines, and that QH000001.TICX is not taken for QH000001.TIC.
         d.tree.write("outb/00fa0002.flo", std::string("^").append(d.at("outb/QH000001.TIC")).append("X"));
       },
       link, LinkState::Queued, false, "", "^{outb}/QH000001.TICX\r\n{lines}", false},
      {"the record taken by another run that queued it",
       [](Deferred& d) {
         // With the record missing but the TIC listed, the outcome is still Queued and the lines
         // are not added a second time.
         fs::remove(d.tree.path("outb/QH000001.PND"));
         d.tree.write("outb/00fa0002.flo", d.lines());
       },
       link, LinkState::Queued, false, "", "{lines}", false},
      {"the TIC gone", [](Deferred& d) { fs::remove(d.tree.path("outb/QH000001.TIC")); }, link, LinkState::Gone, false,
       "its TIC {outb}/QH000001.TIC is gone", std::nullopt, false},
      {"a link in the TIC's place",
       [](Deferred& d) {
         // A symbolic link is not followed to its target. Unlike a missing TIC, which gives Gone
         // and drops the record, this leaves the link deferred.
         fs::remove(d.tree.path("outb/QH000001.TIC"));
         fs::create_symlink("/etc/passwd", d.tree.path("outb/QH000001.TIC"));
       },
       link, LinkState::Deferred, false, "its TIC {outb}/QH000001.TIC is not a file", std::nullopt, true},
      {"a zone folder that cannot be made", [](Deferred& d) { d.tree.write("outb.001", "a file"); },
       FtnAddress{1, 104, 36, 0}, LinkState::Deferred, false, "cannot make the folder {outb}.001 (path not found)",
       std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new tree for each row, so no flag, flow file or record carries over to the next.
    Deferred deferred;
    c.arrange(deferred);
    const QueueOutcome outcome = deferred.queue(c.link);
    // Replaces the first occurrence of each mark, so an expected text may hold "{lines}" and
    // "{outb}" once each.
    const auto filled = [&](std::string text) {
      for (const auto& [mark, value] :
           {std::pair<std::string, std::string>{"{lines}", deferred.lines()}, {"{outb}", deferred.at("outb")}}) {
        if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
      }
      return text;
    };
    EXPECT_EQ(outcome.state, c.state);
    EXPECT_EQ(outcome.busy, c.busy);
    EXPECT_EQ(outcome.reason, filled(c.reason));
    EXPECT_TRUE(outcome.stays.empty());
    // Net and node as four hex digits each: 250 is 00fa and 2 is 0002; 104 is 0068 and 36 is 0024.
    const std::string flow = c.link.zone == 2 ? "outb/00fa0002.flo" : "outb.001/00680024.flo";
    if (c.flow) {
      EXPECT_EQ(deferred.tree.read(flow), filled(*c.flow));
    } else {
      // Asks for a regular file rather than for existence, because one row puts a folder at this
      // name.
      EXPECT_FALSE(fs::is_regular_file(deferred.tree.path(flow)));
    }
    EXPECT_EQ(deferred.tree.exists("outb/QH000001.PND"), c.recordStays);
    // The busy row's own flag is in capitals, so this lower-case name stays absent there too.
    EXPECT_FALSE(deferred.tree.exists("outb/00fa0002.bsy")) << "no flag of ours stays";
  }
}

}  // namespace
}  // namespace quild::hatch
