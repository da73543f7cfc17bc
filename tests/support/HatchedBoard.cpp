/*
 * Sets up a board in a temporary tree, runs programs on it as a given user and judges the outcome
 * by the files left behind. The constructor lays down the complete board; a test then plants or
 * lifts one cause of trouble and starts a run. Two of the checks gather pairs of link and TIC
 * path, from the flow files or the pending records, and count them through tally(). The search for
 * wrong TICs applies the same comparison of name, checksum and size to the whole tree, so it also
 * finds TICs that no flow file or record lists.
 */
#include "support/HatchedBoard.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "fileecho/Crc32.h"
#include "fileecho/HexDigits.h"

namespace quild::test {

namespace {

namespace fs = std::filesystem;

// The lines of a file whose lines end in CR LF.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const auto end = text.find("\r\n", at);
    // Without a further CR LF, end is npos and end - at is larger than what is left, so substr
    // stops at the end of the text and an unterminated last line is kept.
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

// Compares whole lines, so "Size 4" is not met by "Size 40".
bool holds(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Whether the lines of a TIC name `name` with the Crc and Size of `bytes`.
bool announces(const std::vector<std::string>& lines, const std::string& name, const std::string& bytes) {
  return holds(lines, "File " + name) && holds(lines, "Crc " + fileecho::upperHex(fileecho::crc32(bytes), 8)) &&
         holds(lines, "Size " + std::to_string(bytes.size()));
}

// For each upload and link, how many of the TICs for that link that `tics`
// gives name the upload with its own bytes.
std::map<std::string, int> tally(const std::vector<std::pair<std::string, std::string>>& tics) {
  std::map<std::string, int> count;
  for (const auto& [link, tic] : tics) {
    const auto lines = linesOf(readFile(tic));
    for (const auto& [name, bytes] : HatchedBoard::uploads()) {
      // A TIC with the right name but other bytes adds nothing, and a pair without a matching TIC
      // has no entry at all, not a count of 0.
      if (announces(lines, name, bytes)) ++count[name + " " + link];
    }
  }
  return count;
}

}  // namespace

const std::map<std::string, std::string>& HatchedBoard::uploads() {
  // GAME.ZIP is 30003 bytes long: the letters, then CR LF and 0x1A, the DOS end-of-file mark. A
  // copy that treats it as text and alters that tail no longer matches in Crc or Size.
  static const std::map<std::string, std::string> uploads{{"GAME.ZIP", std::string(30000, 'g') + "\r\n\x1a"},
                                                          {"TOOL.ARJ", "tool"}};
  return uploads;
}

const std::vector<std::pair<std::string, std::string>>& HatchedBoard::listingLines() {
  // Blanks where the translation joins or drops them, so that a line put
  // back is seen to be the one that stood there.
  static const std::vector<std::pair<std::string, std::string>> lines{{"GAME.ZIP", "GAME.ZIP  A fine game\r\n"},
                                                                      {"TOOL.ARJ", "  TOOL.ARJ   Tools,  fresh \r\n"}};
  return lines;
}

const std::map<std::string, std::string>& HatchedBoard::flowFiles() {
  // The names are net and node as four hex digits each: 250 and 2 give 00fa0002, 104 and 36 give
  // 00680024. Zone 1 is not the board's own zone 2, so its folder carries the zone, outb.001, and
  // the hold flavour shows as .hlo.
  static const std::map<std::string, std::string> flowFiles{{"2:250/2", "outb/00fa0002.flo"},
                                                            {"1:104/36", "outb.001/00680024.hlo"}};
  return flowFiles;
}

std::string HatchedBoard::listingOf(const std::vector<std::string>& kept) {
  std::string listing;
  // Follows the listing's order, so the order of the names in kept is free and a name given twice
  // still adds its line once.
  for (const auto& [name, line] : listingLines()) {
    if (std::find(kept.begin(), kept.end(), name) != kept.end()) listing += line;
  }
  return listing;
}

HatchedBoard::HatchedBoard() {
  tree.write(
      "quild.ctl",
      "UPLOAD c:\\up\r\nDOWNLOAD c:\\dl\r\nHATCH-LOCATION c:\\tick\\hatch\r\nHATCH-CONFIG c:\\tick\\hatch.cfg\r\n"
      "ECHO-AREA newfiles\r\nHATCH-LOG c:\\tick\\hatch.log\r\n");
  tree.write("up/files.bbs", listingOf({"GAME.ZIP", "TOOL.ARJ"}));
  for (const auto& [name, bytes] : uploads()) tree.write("up/" + name, bytes);
  tree.mkdir("dl");
  tree.mkdir("outb");
  tree.mkdir("tics");
  // Must come before the link is made below: the folder tick is not made by a mkdir here, but
  // exists once hatch.cfg has been written into it.
  configure("AREA NEWFILES 2:250/2 1:104/36\n");
  quild = Unprivileged::installPrograms(tree.root());
  // As a sysop sets it up: a link to the quild-hatch installed beside quild.
  fs::create_symlink(tree.path("bin/quild-hatch"), tree.path("tick/hatch"));
}

// The statements go in as they stand, so a non-empty argument must end with a newline, or the
// first PASSWORD would run on in its last line.
void HatchedBoard::configure(const std::string& areas) const {
  tree.write("tick/hatch.cfg", "ADDRESS 2:250/1\nOUTBOUND " + tree.path("outb").string() +
                                   "\nFILES C:\\DL\nTICS C:\\TICS\n" + areas +
                                   "PASSWORD 2:250/2 SECRET\nPASSWORD 1:104/36 SESAME\nFLAVOUR 1:104/36 hold\n");
  // Replaces the whole mode, leaving 0600: the file holds the links' passwords, and group and
  // others get no access.
  fs::permissions(tree.path("tick/hatch.cfg"), fs::perms::owner_read | fs::perms::owner_write);
}

// The older text, such as the 17 bytes of "an older GAME.ZIP", has another size than the upload,
// so a TIC made from it fails announces() and turns up in wrongTics().
void HatchedBoard::plantOlderReadOnlyDownload(const std::string& upload) const {
  tree.write("dl/" + upload, "an older " + upload);
  fs::permissions(tree.path("dl/" + upload), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

void HatchedBoard::makeDownloadWritable(const std::string& upload) const {
  // Without perm_options::add the call would replace the mode and take the read bits away; with it
  // 0444 becomes 0644.
  fs::permissions(tree.path("dl/" + upload), fs::perms::owner_write, fs::perm_options::add);
}

// Has the base name of this link's flow file in flowFiles(), so the two must change together.
void HatchedBoard::raiseBusyFlag() const { tree.write("outb/00fa0002.bsy", "4242 binkd\n"); }

void HatchedBoard::lowerBusyFlag() const { fs::remove(tree.path("outb/00fa0002.bsy")); }

// The other two ways to run a program end here, so each gets the same root and an environment
// built from it.
ProgramOutput HatchedBoard::run(const Unprivileged& user, const std::string& program,
                                const std::vector<std::string>& arguments,
                                const std::vector<std::string>& environment) const {
  return user.run(program, arguments, tree.root(), driveEnvironment(tree.root(), environment));
}

ProgramOutput HatchedBoard::runQuild(const Unprivileged& user, const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& environment) const {
  return run(user, quild, arguments, environment);
}

ProgramOutput HatchedBoard::flush(const Unprivileged& user) const {
  // Starts the hatch program through the link itself, without quild in between.
  return run(user, tree.path("tick/hatch").string(), {"--flush", "/cC:\\TICK\\HATCH.CFG"});
}

std::map<std::string, int> HatchedBoard::queued() const {
  std::vector<std::pair<std::string, std::string>> tics;
  for (const auto& [link, flow] : flowFiles()) {
    // A flow file that does not exist reads as empty, so a link with nothing queued adds no TICs.
    for (const auto& line : linesOf(tree.exists(flow) ? tree.read(flow) : "")) {
      // In a flow file ^ marks a file to be deleted once it is sent; the mark is cut off to leave
      // the path. Lines without it are not counted.
      if (line.starts_with("^")) tics.emplace_back(link, line.substr(1));
    }
  }
  return tally(tics);
}

std::map<std::string, int> HatchedBoard::deferred() const {
  std::vector<std::pair<std::string, std::string>> tics;
  for (const auto& entry : fs::directory_iterator(tree.path("tics"))) {
    if (entry.path().extension() != ".PND") continue;
    const auto lines = readFile(entry.path());
    const auto value = [&](const std::string& keyword) {
      // For "Link 2:250/2" and the keyword "Link", at skips four letters and the blank to land on
      // the 2; the value then runs up to the newline.
      const auto at = lines.find(keyword + ' ') + keyword.size() + 1;
      return lines.substr(at, lines.find('\n', at) - at);
    };
    tics.emplace_back(value("Link"), value("Tic"));
  }
  return tally(tics);
}

std::vector<std::string> HatchedBoard::wrongTics() const {
  std::vector<std::string> wrong;
  for (const auto& entry : fs::recursive_directory_iterator(tree.root())) {
    std::string extension = entry.path().extension().string();
    // Upper-casing lets .tic and .TIC both count. The parameter is unsigned char because toupper
    // is undefined for negative values other than EOF, which a plain char may hold.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char code) { return static_cast<char>(std::toupper(code)); });
    if (!entry.is_regular_file() || extension != ".TIC") continue;
    const auto lines = linesOf(readFile(entry.path()));
    const bool right = std::any_of(uploads().begin(), uploads().end(),
                                   [&](const auto& upload) { return announces(lines, upload.first, upload.second); });
    if (!right) wrong.push_back(entry.path().string());
  }
  return wrong;
}

}  // namespace quild::test
