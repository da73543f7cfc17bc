/*
 * Checks the configuration and its folders without changing them, and tells all the problems it
 * can find in one run instead of stopping at the first. Only a configuration that cannot be read
 * ends it early. Each folder is paired with the statement that names it, so that a message can
 * point there; the folder's identity, handed back by its check, then shows whether two statements
 * mean the same place.
 */
#include "tick/TickCheck.h"

#include <map>
#include <optional>

#include "fileecho/ConfigurationFile.h"
#include "fileecho/Reasons.h"

namespace quild::tick {

namespace {

using platform::DosError;
using platform::FileKind;

struct Statement {
  int line = 0;
  std::string keyword;
  std::string value;
};

// Serves one check: `ok_` starts true and is never set back once a problem has cleared it. The
// user is held by reference and must outlive the object.
class TickCheck {
 public:
  TickCheck(TickRoles& host, platform::Terminal& terminal, std::string configName, const fileecho::CheckedUser& user)
      : host_(host), terminal_(terminal), configName_(std::move(configName)), user_(user) {}

  bool run();

 private:
  void problem(const std::string& text) {
    terminal_.writeError("quild-tick: " + text + "\n");
    ok_ = false;
  }
  void problemAt(const Statement& statement, const std::string& what) {
    problem(configName_ + (statement.line > 0 ? std::string(":").append(std::to_string(statement.line)) : std::string()) + ": " + statement.keyword +
            ' ' + statement.value + ": " + what);
  }
  // The folder's identity when this user may do in it what a toss does.
  std::optional<platform::FileId> folder(const Statement& statement, bool read);

  TickRoles& host_;
  platform::Terminal& terminal_;
  std::string configName_;
  const fileecho::CheckedUser& user_;
  bool ok_ = true;
};

std::optional<platform::FileId> TickCheck::folder(const Statement& statement, bool read) {
  const platform::Permissions found = host_.queue.disk.permissions(statement.value);
  if (found.error != DosError::None) {
    problemAt(statement, "cannot be found (" + fileecho::reasonText(found.error) + ")");
    return std::nullopt;
  }
  if (found.kind != FileKind::Folder) {
    problemAt(statement, found.path + " is not a folder");
    return std::nullopt;
  }
  if (read && !found.mayRead) problemAt(statement, "not readable by user " + user_.name);
  if (!found.mayWrite || !found.maySearch) problemAt(statement, "not writable by user " + user_.name);
  // The identity is given even after a permission problem, so a folder that is both unwritable and
  // used twice gets both messages.
  return host_.queue.disk.inspect(statement.value, true).id;
}

bool TickCheck::run() {
  const auto read =
      fileecho::readConfiguration(host_.queue.disk, host_.queue.handles, configName_, {user_.id, user_.name});
  if (const auto* refused = std::get_if<fileecho::Problem>(&read)) {
    problem(refused->text);
    return false;
  }
  const fileecho::Configuration& config = std::get<fileecho::Configuration>(read);
  // Written directly and not through problem(), which would make the check fail.
  for (const auto& each : config.warnings) terminal_.writeError("quild-tick: " + each + "\n");
  if (!config.inbound) problem(configName_ + ": no INBOUND statement (the mailer's inbound, where TIC files arrive)");
  if (!config.bad) problem(configName_ + ": no BAD statement (the folder for TIC files that fail a check)");
  // Folders that must be told apart, by what they are, whatever names lead there.
  std::map<platform::FileId, Statement> apart;
  // The first statement for a folder stays in the map, so if all three name one folder, the second
  // and the third are each reported against the first. A folder without an identity was reported
  // already and is passed over.
  const auto distinct = [&](const Statement& statement, const std::optional<platform::FileId>& id) {
    if (!id) return;
    const auto [earlier, fresh] = apart.emplace(*id, statement);
    if (!fresh) problemAt(statement, "the same folder as " + earlier->second.keyword + " " + earlier->second.value);
  };
  if (config.inbound) {
    const Statement inbound{config.inboundLine, "INBOUND", *config.inbound};
    distinct(inbound, folder(inbound, true));
  }
  if (config.nonsecureInbound) {
    const Statement nonsecure{config.nonsecureInboundLine, "INBOUND-NONSECURE", *config.nonsecureInbound};
    distinct(nonsecure, folder(nonsecure, true));
  }
  if (config.bad) {
    const Statement bad{config.badLine, "BAD", *config.bad};
    // Reading is not asked for here: a toss only puts files into this folder.
    distinct(bad, folder(bad, false));
  }
  // From here on the identities are ignored, so these folders may coincide with each other or with
  // those above.
  folder({config.outboundLine, "OUTBOUND", config.outbound}, false);
  if (config.ticsLine > 0) folder({config.ticsLine, "TICS", config.tics}, false);
  for (const auto& area : config.areas) {
    if (const auto place = config.areaFolder(area.tag)) folder({0, "AREA-FOLDER " + area.tag, *place}, false);
  }
  return ok_;
}

}  // namespace

bool checkTick(TickRoles& host, platform::Terminal& terminal, const std::string& configName,
               const fileecho::CheckedUser& user) {
  return TickCheck(host, terminal, configName, user).run();
}

}  // namespace quild::tick
