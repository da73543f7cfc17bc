#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fileecho/Flavour.h"
#include "fileecho/FtnAddress.h"

namespace quild::fileecho {

// What one link gets besides the file.
struct LinkSettings {
  std::string password;  // its TIC files' Pw line: every link has one
  Flavour flavour = Flavour::Normal;
  bool toLine = false;  // its TIC files name it in a To line
};

struct Area {
  std::string tag;                         // as its AREA statement writes it
  std::optional<std::string> description;  // the Areadesc line's text
  std::vector<FtnAddress> links;           // in the order written
  int line = 0;                            // of its AREA statement
};

// Folder names are kept as written: host paths when they begin with "/", DOS
// names otherwise.
struct Configuration {
  FtnAddress address;                // this system
  std::string outbound;              // the outbound of this system's zone
  std::optional<std::string> files;  // where /f names are found; nothing: the current folder
  std::string tics;                  // where TIC files wait; the outbound unless TICS names another
  // The board's listing in the FILES folder, a plain DOS name; nothing: no
  // listing is kept.
  std::optional<std::string> listing = "FILES.BBS";
  std::vector<Area> areas;
  std::map<FtnAddress, LinkSettings> links;  // every link of every area
  // What quild-tick reads; quild-hatch takes no notice of it.
  std::optional<std::string> inbound;              // the mailer's inbound for links with a password
  std::optional<std::string> nonsecureInbound;     // the one for sessions without a password
  std::optional<std::string> bad;                  // where TICs that fail a check go, with their files
  std::map<std::string, std::string> areaFolders;  // by upper-case tag: where the area's files are filed
  std::set<std::string> honourReplaces;            // upper-case tags whose Replaces lines are followed
  int missingFileHours = 24;                       // how long a TIC waits for its file before it is bad
  // The lines of the statements that name the folders, so that a message can
  // say which one to mend; 0 for one that is not written.
  int outboundLine = 0;
  int filesLine = 0;
  int ticsLine = 0;
  int inboundLine = 0;
  int nonsecureInboundLine = 0;
  int badLine = 0;
  // What is not wrong enough to refuse, one message each, as a configuration
  // error names the file and the line, "warning:" after them.
  std::vector<std::string> warnings;

  // The area whose tag is `tag` regardless of letter case; null when none is.
  const Area* area(std::string_view tag) const;
  // The folder where the area `tag`'s files are filed; nothing for an area
  // that is only passed on.
  std::optional<std::string> areaFolder(std::string_view tag) const;
  bool honoursReplaces(std::string_view tag) const;
};

struct ConfigurationError {
  std::string message;  // "NAME:LINE: what is wrong", or "NAME: what is missing"
};

// Reads the statements of the configuration file `fileName` (named in
// messages only), one a line, lines ended by LF or CR LF, a UTF-8
// byte-order mark before the first skipped:
//   ADDRESS zone:net/node[.point]     required, once
//   OUTBOUND folder                   required, once
//   FILES folder                      once at most
//   TICS folder                       once at most
//   LISTING name|NONE                 once at most; FILES.BBS without it
//   AREA tag link...                  one a tag, at least one link
//   AREADESC tag text...              once a tag, at most 80 characters
//   PASSWORD link secret              once a link, required for every link
//   FLAVOUR link normal|crash|hold|direct|immediate   once a link
//   TOLINE link...                    once a link
//   INBOUND folder                    once at most
//   INBOUND-NONSECURE folder          once at most, not INBOUND's folder
//   BAD folder                        once at most
//   AREA-FOLDER tag folder            once a tag
//   HONOUR-REPLACES tag...            once a tag
//   MISSING-FILE-HOURS hours          once at most, 0 (bad at once) to 8760; 24 without it
// Keywords, flavours and NONE are taken in any letter case, area tags are
// compared regardless of it. Blank lines and lines whose first word begins
// with "#" or ";" are comments. Statements may come in any order. Anything
// that could make a hatch go where the sysop did not mean is an error: a
// second statement for what may be said once, a second AREA for a tag (in
// any case), an AREA without links or listing a link twice or this system
// itself, a link without a PASSWORD (receiving systems refuse its TIC
// files), and an AREADESC, PASSWORD, FLAVOUR, TOLINE, AREA-FOLDER or
// HONOUR-REPLACES for a tag or address that no AREA names. Values that would make a TIC line too long are errors
// as well. A password shorter than five characters is a warning.
std::variant<Configuration, ConfigurationError> parseConfiguration(std::string_view fileName, std::string_view bytes);

}  // namespace quild::fileecho
