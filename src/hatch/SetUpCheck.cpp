#include "hatch/SetUpCheck.h"

#include <map>
#include <set>
#include <vector>

#include "fileecho/ConfigurationFile.h"
#include "fileecho/DataFile.h"
#include "fileecho/OutboundPlace.h"
#include "fileecho/Reasons.h"
#include "fileecho/SerialFile.h"
#include "fileecho/WholeFile.h"

namespace quild::hatch {

using fileecho::Area;
using fileecho::CheckedUser;
using fileecho::Configuration;
using fileecho::DataFile;
using fileecho::Flavour;
using fileecho::formatFtnAddress;
using fileecho::FtnAddress;
using fileecho::kSerialFileName;
using fileecho::listablePath;
using fileecho::Outbound;
using fileecho::OutboundPlace;
using fileecho::outboundPlace;
using fileecho::parseSerialFile;
using fileecho::Problem;
using fileecho::readConfiguration;
using fileecho::readWholeFile;
using fileecho::reasonText;
using fileecho::WholeFile;

namespace {

using platform::DosError;
using platform::FileKind;
using platform::Permissions;

bool missing(DosError error) { return error == DosError::FileNotFound || error == DosError::PathNotFound; }

std::string parentOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Whether members of the group `group` may read what `found` describes, and
// enter it when it is a folder: by its group bits when it belongs to that
// group, else by its others bits, as the system decides for them.
bool groupMayRead(const Permissions& found, std::uint32_t group) {
  const unsigned needed = found.kind == FileKind::Folder ? 05 : 04;
  const unsigned bits = found.group == group ? (found.mode >> 3) & 07 : found.mode & 07;
  return (bits & needed) == needed;
}

// The node whose folders a point's files lie in.
FtnAddress bossOf(FtnAddress link) {
  link.point = 0;
  return link;
}

// A statement of the configuration, as a message names it.
struct Statement {
  int line = 0;
  std::string keyword;
  std::string value;
};

class SetUpCheck {
 public:
  SetUpCheck(platform::Disk& disk, platform::Handles& handles, platform::Terminal& terminal, std::string configName,
             const CheckedUser& user)
      : disk_(disk), handles_(handles), terminal_(terminal), configName_(std::move(configName)), user_(user) {}

  bool run(const std::optional<std::string>& area);

 private:
  void problem(const std::string& text) {
    terminal_.writeError("quild-hatch: " + text + "\n");
    ok_ = false;
  }
  void problemAt(const Statement& statement, const std::string& what) {
    problem(configName_ + ':' + std::to_string(statement.line) + ": " + statement.keyword + ' ' + statement.value +
            ": " + what);
  }
  void warning(const std::string& text) { terminal_.writeError("quild-hatch: " + text + "\n"); }
  std::string notWritable() const { return "not writable by user " + user_.name; }
  std::string groupMayNotRead() const {
    return "group " + binkdGroupName_ + " (binkd's, the outbound's) may not read it";
  }

  std::vector<const Area*> areasToCheck(const Configuration& config, const std::optional<std::string>& area);
  std::optional<std::string> writableFolder(const Statement& statement, const std::string& name);
  void checkSerialFile(const Statement& statement, const std::string& ticFolder);
  void checkFilesFolder(const Configuration& config);
  void checkListing(const Statement& files, const std::string& folder, const std::string& listing, bool writable);
  void checkLinkPlace(const Statement& outbound, const Outbound& place, const FtnAddress& link, Flavour flavour);
  bool checkLinkFolder(const Statement& outbound, const std::string& folder, const std::string& above,
                       const std::string& forLink);
  void checkFlowFile(const Statement& outbound, const std::string& path, const std::string& forLink);
  void checkBusyFlag(const Statement& outbound, const std::string& path, const std::string& forLink);

  platform::Disk& disk_;
  platform::Handles& handles_;
  platform::Terminal& terminal_;
  std::string configName_;
  const CheckedUser& user_;
  std::uint32_t binkdGroup_ = 0;
  std::string binkdGroupName_;
  std::map<std::string, bool> linkFolders_;  // host path: whether links' files can go there
  bool ok_ = true;
};

bool SetUpCheck::run(const std::optional<std::string>& area) {
  const auto read = readConfiguration(disk_, handles_, configName_, {user_.id, user_.name});
  if (const auto* refused = std::get_if<Problem>(&read)) {
    problem(refused->text);
    return false;
  }
  const Configuration& config = std::get<Configuration>(read);
  for (const auto& each : config.warnings) warning(each);
  const std::vector<const Area*> areas = areasToCheck(config, area);
  checkFilesFolder(config);
  const Statement outbound{config.outboundLine, "OUTBOUND", config.outbound};
  const auto outboundPath = writableFolder(outbound, config.outbound);
  if (!outboundPath) return false;
  const Statement tics = config.ticsLine ? Statement{config.ticsLine, "TICS", config.tics} : outbound;
  const auto ticPath = config.ticsLine ? writableFolder(tics, config.tics) : outboundPath;
  if (ticPath) checkSerialFile(tics, *ticPath);
  std::set<FtnAddress> links;
  for (const Area* each : areas) {
    for (const auto& link : each->links) {
      if (links.insert(link).second) {
        checkLinkPlace(outbound, {*outboundPath, config.address.zone}, link, config.links.at(link).flavour);
      }
    }
  }
  return ok_;
}

std::vector<const Area*> SetUpCheck::areasToCheck(const Configuration& config, const std::optional<std::string>& area) {
  std::vector<const Area*> areas;
  if (!area) {
    for (const auto& each : config.areas) areas.push_back(&each);
  } else if (const Area* found = config.area(*area)) {
    areas.push_back(found);
  } else {
    problem(configName_ + ": the area " + *area + " is not configured (no AREA statement names it)");
  }
  return areas;
}

// The host path of the folder `name`, which the statement names, when this
// user may write into it; the outbound's group is binkd's.
std::optional<std::string> SetUpCheck::writableFolder(const Statement& statement, const std::string& name) {
  const Permissions found = disk_.permissions(name);
  if (found.error != DosError::None) {
    problemAt(statement, "cannot be found (" + reasonText(found.error) + ")");
    return std::nullopt;
  }
  if (found.kind != FileKind::Folder) {
    problemAt(statement, found.path + " is not a folder");
    return std::nullopt;
  }
  std::string path = found.path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (!listablePath(path)) {
    problemAt(statement, "it is at " + path + ", which a flow file cannot list");
    return std::nullopt;
  }
  if (statement.keyword == "OUTBOUND") {
    binkdGroup_ = found.group;
    binkdGroupName_ = found.groupName;
  }
  if (!groupMayRead(found, binkdGroup_)) problemAt(statement, groupMayNotRead());
  if (!found.mayWrite || !found.maySearch) {
    problemAt(statement, notWritable());
    return std::nullopt;
  }
  return path;
}

void SetUpCheck::checkSerialFile(const Statement& statement, const std::string& ticFolder) {
  const std::string path = ticFolder + '/' + std::string(kSerialFileName);
  const Permissions found = disk_.permissions(path);
  if (missing(found.error)) return;
  if (found.error != DosError::None)
    return problemAt(statement, "cannot find " + path + " (" + reasonText(found.error) + ")");
  if (found.kind != FileKind::File) return problemAt(statement, path + " is not a file");
  if (!found.mayRead || !found.mayWrite || !(found.mode & 0200))
    return problemAt(statement, path + " is " + notWritable());
  const WholeFile file = readWholeFile(disk_, handles_, path, 16);
  if (file.error != DosError::None) {
    return problemAt(statement, "cannot read " + path + " (" + reasonText(file.error) + ")");
  }
  if (!file.bytes.empty() && !parseSerialFile(file.bytes)) {
    problemAt(statement, path + " holds no TIC serial (six hex digits and a line feed)");
  }
}

void SetUpCheck::checkFilesFolder(const Configuration& config) {
  if (!config.files) return;
  const Statement statement{config.filesLine, "FILES", *config.files};
  const Permissions found = disk_.permissions(*config.files);
  if (found.error != DosError::None) return problemAt(statement, "cannot be found (" + reasonText(found.error) + ")");
  if (found.kind != FileKind::Folder) return problemAt(statement, found.path + " is not a folder");
  if (!found.mayRead || !found.maySearch) return problemAt(statement, "not readable by user " + user_.name);
  if (config.listing) checkListing(statement, found.path, *config.listing, found.mayWrite);
}

// The board's listing is replaced by a new file renamed into its place, so
// its folder must let this user make files, and the listing, where it is
// there, must be an ordinary file this user may write (never a link).
void SetUpCheck::checkListing(const Statement& files, const std::string& folder, const std::string& listing,
                              bool writable) {
  const std::string path = (folder.ends_with('/') ? folder : folder + '/') + listing;
  if (!writable) {
    return problemAt(files, notWritable() + ": the listing " + listing +
                                " cannot be made or replaced there (LISTING NONE keeps none)");
  }
  const platform::FileInfo entry = disk_.inspect(path, false);
  if (missing(entry.error)) return;
  if (entry.error != DosError::None) {
    return problemAt(files, "cannot find the listing " + path + " (" + reasonText(entry.error) + ")");
  }
  if (entry.kind == FileKind::Link) return problemAt(files, "the listing " + entry.path + " is a link, not a file");
  if (entry.kind != FileKind::File) return problemAt(files, "the listing " + entry.path + " is not a file");
  const Permissions found = disk_.permissions(path);
  if (found.error != DosError::None || !found.mayWrite || !(found.mode & 0200)) {
    problemAt(files, "the listing " + entry.path + " is " + notWritable());
  }
}

void SetUpCheck::checkLinkPlace(const Statement& outbound, const Outbound& place, const FtnAddress& link,
                                Flavour flavour) {
  const std::string forLink = " (for " + formatFtnAddress(link) + ")";
  const OutboundPlace files = outboundPlace(place.path, place.zone, link, flavour);
  const std::string nodeFolder = outboundPlace(place.path, place.zone, bossOf(link), flavour).folder;
  // The folders below the outbound that the link's files go into, from the
  // top: its zone's and its node's point folder, where it has them.
  std::string above = place.path;
  for (const std::string& folder : {nodeFolder, files.folder}) {
    if (folder == above) continue;
    if (!checkLinkFolder(outbound, folder, above, forLink)) return;
    above = folder;
  }
  checkFlowFile(outbound, files.folder + '/' + files.flowFile, forLink);
  checkBusyFlag(outbound, files.folder + '/' + files.busyFile, forLink);
}

// Whether the link's files can go into `folder`, below `above` (the
// outbound, or its zone folder) or beside it (a zone folder): there, or made
// by the first hatch. Each folder is checked once.
bool SetUpCheck::checkLinkFolder(const Statement& outbound, const std::string& folder, const std::string& above,
                                 const std::string& forLink) {
  if (const auto known = linkFolders_.find(folder); known != linkFolders_.end()) return known->second;
  bool there = false;
  const Permissions found = disk_.permissions(folder);
  if (missing(found.error)) {
    // The outbound, or a zone folder already checked, takes it; a zone folder
    // is made beside the outbound.
    const std::string parent = parentOf(folder);
    if (parent != above) {
      const Permissions maker = disk_.permissions(parent);
      if (maker.error != DosError::None || !maker.mayWrite || !maker.maySearch) {
        problemAt(outbound, folder + forLink + " cannot be made: " + parent + " is " + notWritable());
      }
    }
  } else if (found.error != DosError::None) {
    problemAt(outbound, "cannot find " + folder + forLink + " (" + reasonText(found.error) + ")");
  } else if (found.kind != FileKind::Folder) {
    problemAt(outbound, folder + forLink + " is not a folder");
  } else {
    if (!groupMayRead(found, binkdGroup_)) problemAt(outbound, folder + forLink + ": " + groupMayNotRead());
    there = found.mayWrite && found.maySearch;
    if (!there) problemAt(outbound, folder + forLink + " is " + notWritable());
  }
  linkFolders_[folder] = there;
  return there;
}

void SetUpCheck::checkFlowFile(const Statement& outbound, const std::string& path, const std::string& forLink) {
  const Permissions found = disk_.permissions(path);
  if (missing(found.error)) return;
  const std::string flow = "the flow file " + path + forLink;
  if (found.error != DosError::None)
    return problemAt(outbound, "cannot find " + flow + " (" + reasonText(found.error) + ")");
  if (found.kind != FileKind::File) return problemAt(outbound, flow + " is not a file");
  // A file without its owner's write bit is read-only to quild-hatch, even
  // as root.
  if (!found.mayWrite || !(found.mode & 0200)) problemAt(outbound, flow + " is " + notWritable());
  if (!groupMayRead(found, binkdGroup_)) problemAt(outbound, flow + ": " + groupMayNotRead());
}

// A flag that is there now defers the link's files, and one that a killed
// program left stays there until someone removes it: found either way, since
// the check cannot tell a mailer's session from a flag left for good.
void SetUpCheck::checkBusyFlag(const Statement& outbound, const std::string& path, const std::string& forLink) {
  if (disk_.inspect(path, false).error != DosError::None) return;
  problemAt(outbound, "the busy flag " + path + forLink +
                          " is there, so the link's files will be deferred while it stays (remove it if no mailer "
                          "is in a session with the link)");
}

}  // namespace

bool checkSetUp(platform::Disk& disk, platform::Handles& handles, platform::Terminal& terminal,
                const std::string& configName, const std::optional<std::string>& area, const CheckedUser& user) {
  return SetUpCheck(disk, handles, terminal, configName, user).run(area);
}

}  // namespace quild::hatch
