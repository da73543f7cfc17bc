/*
 * Turns the text of a configuration file into a Configuration, or into the first error found with
 * its file and line. parseConfiguration splits the bytes into lines and words and hands each
 * statement to a Reader, which checks its form at once and queues in checks_ what depends on other
 * statements. After the last line, finish() demands ADDRESS and OUTBOUND, makes an entry for each
 * link that an area names and then runs the queue. Those checks also store passwords, flavours, To
 * lines and area descriptions, so the configuration is not complete before they have run.
 */
#include "fileecho/Configuration.h"

#include <algorithm>
#include <functional>
#include <span>
#include <utility>

#include "fileecho/Words.h"
#include "platform/DosNames.h"

namespace quild::fileecho {

namespace {

// The longest values whose TIC lines stay within 256 bytes with CR LF.
constexpr std::size_t kLongestTag = 256 - 2 - std::string_view("Area ").size();
// "Pw " takes three bytes, which leaves 251 for the password; "Area " takes five, which leaves 249
// for a tag.
constexpr std::size_t kLongestPassword = 256 - 2 - std::string_view("Pw ").size();
constexpr std::size_t kLongestAreaDescription = 80;
// Receiving systems are asked to take no shorter one.
constexpr std::size_t kShortestPassword = 5;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

using Words = std::span<const std::string_view>;
// A fault in the statement at hand, without file and line.
using Fault = std::optional<std::string>;

std::string quoted(std::string_view word) { return '"' + std::string(word) + '"'; }

std::string addressFault(std::string_view word) {
  return quoted(word) + " is not an address (zone:net/node or zone:net/node.point)";
}

// Reads the statements one by one. What depends on statements that may come
// later (whether a tag or address is an area's, whether a link is this
// system) is checked at the end, in the order of the lines.
class Reader {
 public:
  // Only a view of the name is kept, so the caller's text must outlive the reader.
  explicit Reader(std::string_view fileName) : fileName_(fileName) {}

  Fault statement(int line, Words words);
  std::variant<Configuration, ConfigurationError> finish();

  std::string at(int line) const { return std::string(fileName_) + ':' + std::to_string(line) + ": "; }

 private:
  Fault address(int line, Words words);
  Fault folder(int line, std::string_view keyword, Words words, std::optional<int>& seen, std::string& value);
  Fault listing(int line, Words words);
  Fault area(int line, Words words);
  Fault areaDescription(int line, Words words);
  Fault password(int line, Words words);
  Fault flavour(int line, Words words);
  Fault toLine(int line, Words words);
  Fault areaFolder(int line, Words words);
  Fault honourReplaces(int line, Words words);
  Fault missingFileHours(int line, Words words);
  void needsArea(int line, std::string_view keyword, const std::string& tag);
  // The check runs in finish(), when the words of its line are gone, so it must own copies of what
  // it needs from them. It also holds `this`: the Reader must stay where it is until then.
  void later(int line, std::function<Fault()> check) { checks_.emplace_back(line, std::move(check)); }
  Fault link(const FtnAddress& address, std::string_view keyword) const;

  std::string_view fileName_;
  Configuration config_;
  std::string outbound_;
  std::string tics_;
  std::string files_;
  std::string inbound_, nonsecureInbound_, bad_;
  // Stays FILES.BBS when there is no LISTING statement; LISTING NONE empties it.
  std::optional<std::string> listing_ = "FILES.BBS";
  // The line of each statement that may stand once, which also tells whether it was seen at all.
  std::optional<int> addressLine_, outboundLine_, filesLine_, ticsLine_, listingLine_;
  std::optional<int> inboundLine_, nonsecureInboundLine_, badLine_, missingFileHoursLine_;
  std::map<std::string, int> areaLines_;  // by upper-case tag
  std::map<std::string, int> areaDescriptionLines_;
  std::map<std::string, int> areaFolderLines_, honourReplacesLines_;
  // The AREA checks look in passwordLines_ too, to learn whether a link has a password.
  std::map<FtnAddress, int> passwordLines_, flavourLines_, toLineLines_;
  std::vector<std::pair<int, std::function<Fault()>>> checks_;
};

Fault once(std::optional<int>& seen, int line, std::string_view what) {
  if (seen) return "a second " + std::string(what) + " (the first is in line " + std::to_string(*seen) + ")";
  seen = line;
  return std::nullopt;
}

template <typename Key>
Fault onceFor(std::map<Key, int>& seen, const Key& key, int line, std::string_view what) {
  // emplace leaves an entry that is there untouched, so entry->second is still the line of the
  // first statement.
  const auto [entry, fresh] = seen.emplace(key, line);
  if (fresh) return std::nullopt;
  return "a second " + std::string(what) + " (the first is in line " + std::to_string(entry->second) + ")";
}

Fault Reader::statement(int line, Words words) {
  // Keywords match in any letter case. There is a first word, since parseConfiguration skips lines
  // without words.
  const std::string keyword = platform::dosUpperCase(words[0]);
  const Words rest = words.subspan(1);
  if (keyword == "ADDRESS") return address(line, rest);
  if (keyword == "OUTBOUND") return folder(line, "OUTBOUND", rest, outboundLine_, outbound_);
  if (keyword == "FILES") return folder(line, "FILES", rest, filesLine_, files_);
  if (keyword == "TICS") return folder(line, "TICS", rest, ticsLine_, tics_);
  if (keyword == "LISTING") return listing(line, rest);
  if (keyword == "AREA") return area(line, rest);
  if (keyword == "AREADESC") return areaDescription(line, rest);
  if (keyword == "PASSWORD") return password(line, rest);
  if (keyword == "FLAVOUR") return flavour(line, rest);
  if (keyword == "TOLINE") return toLine(line, rest);
  if (keyword == "INBOUND") return folder(line, "INBOUND", rest, inboundLine_, inbound_);
  if (keyword == "INBOUND-NONSECURE") {
    return folder(line, "INBOUND-NONSECURE", rest, nonsecureInboundLine_, nonsecureInbound_);
  }
  if (keyword == "BAD") return folder(line, "BAD", rest, badLine_, bad_);
  if (keyword == "AREA-FOLDER") return areaFolder(line, rest);
  if (keyword == "HONOUR-REPLACES") return honourReplaces(line, rest);
  if (keyword == "MISSING-FILE-HOURS") return missingFileHours(line, rest);
  return "unknown statement " + quoted(words[0]);
}

Fault Reader::address(int line, Words words) {
  if (words.size() != 1) return "ADDRESS takes one address, this system's (such as 2:250/1)";
  const auto address = parseFtnAddress(words[0]);
  if (!address) return addressFault(words[0]);
  if (auto fault = once(addressLine_, line, "ADDRESS statement")) return fault;
  config_.address = *address;
  return std::nullopt;
}

Fault Reader::folder(int line, std::string_view keyword, Words words, std::optional<int>& seen, std::string& value) {
  if (words.size() != 1) return std::string(keyword) + " takes one folder name";
  if (auto fault = once(seen, line, std::string(keyword) + " statement")) return fault;
  // Only the name is kept; whether such a folder exists is not looked at here.
  value = std::string(words[0]);
  return std::nullopt;
}

Fault Reader::listing(int line, Words words) {
  // NONE counts in any letter case, so a listing cannot have that name.
  const bool none = words.size() == 1 && platform::sameIgnoringCase(words[0], "NONE");
  if (words.size() != 1 || (!none && !platform::isPlainName(words[0]))) {
    return "LISTING takes the file name of the FILES folder's listing (such as FILES.BBS), or NONE";
  }
  if (auto fault = once(listingLine_, line, "LISTING statement")) return fault;
  listing_ = none ? std::nullopt : std::optional<std::string>(words[0]);
  return std::nullopt;
}

Fault Reader::area(int line, Words words) {
  if (words.size() < 2) return "AREA takes an area tag and the addresses of its links";
  const std::string_view tag = words[0];
  if (tag.size() > kLongestTag) return "the area tag is longer than " + std::to_string(kLongestTag) + " characters";
  // The upper-case key makes tags that differ only in letter case the same area, while the area
  // keeps its tag as written.
  if (auto fault = onceFor(areaLines_, platform::dosUpperCase(tag), line, "AREA for " + std::string(tag))) {
    return fault;
  }
  Area area{std::string(tag), std::nullopt, {}, line};
  for (const auto word : words.subspan(1)) {
    const auto link = parseFtnAddress(word);
    if (!link) return addressFault(word);
    for (const auto& earlier : area.links) {
      if (earlier == *link) return formatFtnAddress(*link) + " is listed twice";
    }
    area.links.push_back(*link);
    // Waits for the end because ADDRESS and PASSWORD may stand below this line. It asks
    // passwordLines_, filled as the lines are read, and not config_.links, where the password may
    // still be missing: the check that stores it comes later in the queue when PASSWORD stands
    // below AREA.
    later(line, [this, address = *link]() -> Fault {
      if (address == config_.address) return formatFtnAddress(address) + " is this system's own address, not a link";
      if (passwordLines_.contains(address)) return std::nullopt;
      return formatFtnAddress(address) + " has no PASSWORD, and receiving systems refuse TIC files without one";
    });
  }
  config_.areas.push_back(std::move(area));
  return std::nullopt;
}

Fault Reader::areaDescription(int line, Words words) {
  if (words.size() < 2) return "AREADESC takes an area tag and its description";
  const std::string text = joinWords(words.subspan(1));
  // The limit applies to the joined text, without the tag: 80 characters pass, 81 do not.
  if (text.size() > kLongestAreaDescription) {
    return "the area description is longer than " + std::to_string(kLongestAreaDescription) + " characters";
  }
  const std::string tag(words[0]);
  if (auto fault = onceFor(areaDescriptionLines_, platform::dosUpperCase(tag), line, "AREADESC for " + tag)) {
    return fault;
  }
  // The area may be defined further down, so its description is put in only at the end. At most
  // one area matches, as a second AREA for a tag is refused.
  later(line, [this, tag, text]() -> Fault {
    for (auto& area : config_.areas) {
      if (!platform::sameIgnoringCase(area.tag, tag)) continue;
      area.description = text;
      return std::nullopt;
    }
    return "AREADESC for " + tag + ", which no AREA statement defines";
  });
  return std::nullopt;
}

// Works only from a queued check: finish() fills config_.links from the areas just before it runs
// them, and any earlier call would find no link at all.
Fault Reader::link(const FtnAddress& address, std::string_view keyword) const {
  if (config_.links.contains(address)) return std::nullopt;
  return std::string(keyword) + " for " + formatFtnAddress(address) + ", which is no area's link";
}

Fault Reader::password(int line, Words words) {
  if (words.size() != 2) return "PASSWORD takes a link's address and one password";
  const auto address = parseFtnAddress(words[0]);
  if (!address) return addressFault(words[0]);
  if (words[1].size() > kLongestPassword) {
    return "the password is longer than " + std::to_string(kLongestPassword) + " characters";
  }
  if (auto fault = onceFor(passwordLines_, *address, line, "PASSWORD for " + formatFtnAddress(*address))) {
    return fault;
  }
  // A short password is only warned of: four characters give a warning, five do not. The warning
  // is kept in config_, so it reaches the caller only when no error follows.
  if (words[1].size() < kShortestPassword) {
    config_.warnings.push_back(at(line) + "warning: the password for " + formatFtnAddress(*address) +
                               " is shorter than five characters, which receiving systems may refuse");
  }
  later(line, [this, address = *address, secret = std::string(words[1])]() -> Fault {
    if (auto fault = link(address, "PASSWORD")) return fault;
    // link() has just found the address, so the index changes the entry that is there and makes no
    // new link.
    config_.links[address].password = secret;
    return std::nullopt;
  });
  return std::nullopt;
}

Fault Reader::flavour(int line, Words words) {
  if (words.size() != 2) return "FLAVOUR takes a link's address and a flavour";
  const auto address = parseFtnAddress(words[0]);
  if (!address) return addressFault(words[0]);
  const auto flavour = parseFlavour(words[1]);
  if (!flavour) return quoted(words[1]) + " is not a flavour (normal, crash, hold, direct or immediate)";
  if (auto fault = onceFor(flavourLines_, *address, line, "FLAVOUR for " + formatFtnAddress(*address))) {
    return fault;
  }
  later(line, [this, address = *address, flavour = *flavour]() -> Fault {
    if (auto fault = link(address, "FLAVOUR")) return fault;
    config_.links[address].flavour = flavour;
    return std::nullopt;
  });
  return std::nullopt;
}

Fault Reader::toLine(int line, Words words) {
  if (words.empty()) return "TOLINE takes the addresses of the links whose TIC files name them in a To line";
  for (const auto word : words) {
    const auto address = parseFtnAddress(word);
    if (!address) return addressFault(word);
    // An address given twice in one statement is caught too; the fault then names the same line as
    // the first.
    if (auto fault = onceFor(toLineLines_, *address, line, "TOLINE for " + formatFtnAddress(*address))) {
      return fault;
    }
    later(line, [this, address = *address]() -> Fault {
      if (auto fault = link(address, "TOLINE")) return fault;
      config_.links[address].toLine = true;
      return std::nullopt;
    });
  }
  return std::nullopt;
}

void Reader::needsArea(int line, std::string_view keyword, const std::string& tag) {
  // `keyword` is captured as a view, which holds because the callers pass literals. The tag comes
  // from the line and is captured as a string.
  later(line, [this, keyword, tag]() -> Fault {
    if (config_.area(tag)) return std::nullopt;
    return std::string(keyword) + " for " + tag + ", which no AREA statement defines";
  });
}

Fault Reader::areaFolder(int line, Words words) {
  if (words.size() != 2) return "AREA-FOLDER takes an area tag and one folder name";
  const std::string tag(words[0]);
  const std::string upper = platform::dosUpperCase(tag);
  if (auto fault = onceFor(areaFolderLines_, upper, line, "AREA-FOLDER for " + tag)) return fault;
  // Stored before the area is known to exist; if it does not, the queued check fails and no
  // configuration is returned.
  config_.areaFolders[upper] = std::string(words[1]);
  needsArea(line, "AREA-FOLDER", tag);
  return std::nullopt;
}

Fault Reader::honourReplaces(int line, Words words) {
  if (words.empty()) return "HONOUR-REPLACES takes the tags of the areas whose Replaces lines are followed";
  for (const auto word : words) {
    const std::string tag(word);
    const std::string upper = platform::dosUpperCase(tag);
    if (auto fault = onceFor(honourReplacesLines_, upper, line, "HONOUR-REPLACES for " + tag)) return fault;
    config_.honourReplaces.insert(upper);
    needsArea(line, "HONOUR-REPLACES", tag);
  }
  return std::nullopt;
}

Fault Reader::missingFileHours(int line, Words words) {
  constexpr int kMostHours = 24 * 365;
  // At most four digits get through to stoi, so it can neither throw nor overflow. A sign is no
  // digit, so "-1" is refused here, while 9999 passes and fails on the limit of 8760.
  const bool digits = words.size() == 1 && !words[0].empty() && words[0].size() <= 4 &&
                      words[0].find_first_not_of("0123456789") == std::string_view::npos;
  const int hours = digits ? std::stoi(std::string(words[0])) : 0;
  if (!digits || hours > kMostHours) {
    return "MISSING-FILE-HOURS takes the hours (0 to " + std::to_string(kMostHours) +
           ") a TIC waits for its file before it is bad";
  }
  if (auto fault = once(missingFileHoursLine_, line, "MISSING-FILE-HOURS statement")) return fault;
  config_.missingFileHours = hours;
  return std::nullopt;
}

std::variant<Configuration, ConfigurationError> Reader::finish() {
  const std::string file(fileName_);
  // A missing statement has no line, so these two errors name the file alone.
  if (!addressLine_) return ConfigurationError{file + ": no ADDRESS statement (this system's address)"};
  if (!outboundLine_) return ConfigurationError{file + ": no OUTBOUND statement (the outbound folder)"};
  config_.outbound = outbound_;
  // Without a TICS statement the TIC files go into the outbound folder.
  config_.tics = ticsLine_ ? tics_ : outbound_;
  if (filesLine_) config_.files = files_;
  config_.listing = listing_;
  config_.outboundLine = *outboundLine_;
  // Lines count from 1, so 0 says that the statement is not there.
  config_.filesLine = filesLine_.value_or(0);
  config_.ticsLine = ticsLine_.value_or(0);
  if (inboundLine_) config_.inbound = inbound_;
  if (nonsecureInboundLine_) config_.nonsecureInbound = nonsecureInbound_;
  if (badLine_) config_.bad = bad_;
  config_.inboundLine = inboundLine_.value_or(0);
  config_.nonsecureInboundLine = nonsecureInboundLine_.value_or(0);
  config_.badLine = badLine_.value_or(0);
  if (inboundLine_ && nonsecureInboundLine_) {
    // In line order with the other checks at the end.
    const int line = *nonsecureInboundLine_;
    const auto place = std::upper_bound(checks_.begin(), checks_.end(), line,
                                        [](int each, const auto& check) { return each < check.first; });
    checks_.emplace(place, line, [this]() -> Fault {
      if (inbound_ != nonsecureInbound_) return std::nullopt;
      return "INBOUND-NONSECURE names INBOUND's folder, where a TIC from a session without a password "
             "would pass for one from a link that has one";
    });
  }
  // Must come before the checks, which refuse any address without an entry. A link of several
  // areas gets one entry, as try_emplace leaves an existing one alone.
  for (const auto& area : config_.areas) {
    for (const auto& link : area.links) config_.links.try_emplace(link);
  }
  // The first fault ends the run, so the one reported is that of the lowest line among these
  // checks.
  for (const auto& [line, check] : checks_) {
    if (auto fault = check()) return ConfigurationError{at(line) + *fault};
  }
  // The configuration is moved out of the reader, so finish() can be called only once.
  return std::move(config_);
}

}  // namespace

std::optional<std::string> Configuration::areaFolder(std::string_view tag) const {
  // The keys were stored in upper case, so the tag must be turned the same way to be found.
  const auto found = areaFolders.find(platform::dosUpperCase(tag));
  if (found == areaFolders.end()) return std::nullopt;
  return found->second;
}

bool Configuration::honoursReplaces(std::string_view tag) const {
  return honourReplaces.contains(platform::dosUpperCase(tag));
}

// The pointer leads into `areas` and must not be used once that vector has changed or is gone.
const Area* Configuration::area(std::string_view tag) const {
  for (const auto& area : areas) {
    if (platform::sameIgnoringCase(area.tag, tag)) return &area;
  }
  return nullptr;
}

std::variant<Configuration, ConfigurationError> parseConfiguration(std::string_view fileName, std::string_view bytes) {
  Reader reader(fileName);
  // Left in place, the mark would stick to the first word, and the first statement would be
  // unknown.
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  int line = 0;
  while (!bytes.empty()) {
    ++line;
    const auto end = bytes.find('\n');
    // A CR before the LF separates like a blank.
    const auto words = splitWords(bytes.substr(0, end));
    // A last line without a line feed is taken whole, and the loop ends after it.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    // Skipped lines have been counted already, so the numbers in messages match the file. A '#' or
    // ';' starts a comment only at the first word; further on it belongs to the statement.
    if (words.empty() || words[0].starts_with('#') || words[0].starts_with(';')) continue;
    if (auto fault = reader.statement(line, words)) return ConfigurationError{reader.at(line) + *fault};
  }
  return reader.finish();
}

}  // namespace quild::fileecho
