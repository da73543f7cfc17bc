/*
 * Runs batch commands through an interpreter that COMSPEC names and looks at what reached it. The
 * interpreter is a shell script that records its arguments in ARGS.TXT, so the file's text shows
 * what was passed and its absence shows that nothing was started. runBatch is expected either to
 * return, seen as 0 from failureOf, or to fail with error 5.
 */
#include "runtime/CommandHandOff.h"

#include <gtest/gtest.h>

#include "support/InProcessRun.h"
#include "support/TempTree.h"

namespace quild {
namespace {

using test::failureOf;

// An interpreter that writes each of its arguments on a line of ARGS.TXT.
void writeRecorder(const test::TempTree& tree, const char* name) {
  // The exit status 3 is deliberate: the callers still expect 0, so an interpreter's own status is
  // no failure. The redirection creates ARGS.TXT even when there are no arguments.
  tree.writeProgram(name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > ARGS.TXT\nexit 3\n");
}

TEST(CommandHandOff, InterpreterGetsSlashCAndTheCommandText) {
  test::TempTree tree;
  writeRecorder(tree, "rec");
  const std::string comspec = "COMSPEC=" + tree.path("rec").string();
  // The longest command accepted; RefusalsStartNothing shows 125 characters refused.
  const std::string command(124, 'x');
  {
    // The lower-case entry is passed over and the first COMSPEC wins; either of the others would
    // give error 5.
    test::InProcessRun run(tree.root(), tree.root(), {}, {"comspec=/nonexistent", comspec, "COMSPEC=/nonexistent"});
    EXPECT_EQ(failureOf([&] { runBatch(run.context(), Text(command)); }), 0);
  }
  EXPECT_EQ(tree.read("ARGS.TXT"), "/C\n" + command + "\n");
  {
    // An empty command starts the interpreter with no arguments at all, not even /C. The script
    // then empties the ARGS.TXT left by the run above.
    test::InProcessRun run(tree.root(), tree.root(), {}, {comspec});
    EXPECT_EQ(failureOf([&] { runBatch(run.context(), Text()); }), 0);
  }
  EXPECT_EQ(tree.read("ARGS.TXT"), "");
}

TEST(CommandHandOff, ComspecIsADosNameLikeAnyOther) {
  test::TempTree tree;
  writeRecorder(tree, "TOOLS/REC.SH");
  // Drive C is the root of the tree, and TOOLS/REC.SH is found whatever the case of the name.
  test::InProcessRun run(tree.root(), tree.root(), {}, {"COMSPEC=c:\\tools\\rec.sh"});
  EXPECT_EQ(failureOf([&] { runBatch(run.context(), Text("GO.BAT")); }), 0);
  EXPECT_EQ(tree.read("ARGS.TXT"), "/C\nGO.BAT\n");
}

TEST(CommandHandOff, RefusalsStartNothing) {
  test::TempTree tree;
  writeRecorder(tree, "rec");
  tree.write("plain.txt", "not a program");
  tree.mkdir("folder");
  // Only the first case names the recorder, so there the missing ARGS.TXT proves that the length
  // was checked before the start.
  const struct {
    std::string comspec;
    std::string command;
    int error;
  } cases[] = {
      {"COMSPEC=" + tree.path("rec").string(), std::string(125, 'x'), 5},
      {"COMSPEC=/no/such/interpreter", "GO.BAT", 5},
      {"COMSPEC=" + tree.path("plain.txt").string(), "GO.BAT", 5},
      {"COMSPEC=" + tree.path("folder").string(), "GO.BAT", 5},
      {"COMSPEC=", "GO.BAT", 5},
  };
  for (const auto& c : cases) {
    test::InProcessRun run(tree.root(), tree.root(), {}, {c.comspec});
    EXPECT_EQ(failureOf([&] { runBatch(run.context(), Text(c.command)); }), c.error) << c.comspec;
    EXPECT_FALSE(tree.exists("ARGS.TXT")) << c.comspec;
  }
}

}  // namespace
}  // namespace quild
