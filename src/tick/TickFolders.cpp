/*
 * Opens the folders a toss works in and keeps their handles until the object is destroyed. The
 * fixed ones are opened together by open(), which stops at the first problem; an area's folder is
 * opened when it is first asked for and then kept for later TICs. Both ways go through openNamed,
 * so their messages have one form.
 */
#include "tick/TickFolders.h"

#include "fileecho/Reasons.h"
#include "platform/DosNames.h"

namespace quild::tick {

using fileecho::Problem;

TickFolders::~TickFolders() {
  // A handle of -1 was never opened; open() may have stopped halfway, and what it did open is
  // still closed here.
  for (const AreaFolder* folder : {&inbound, &bad, &tics}) {
    if (folder->handle >= 0) host_.queue.handles.close(folder->handle);
  }
  if (nonsecureInbound && nonsecureInbound->handle >= 0) host_.queue.handles.close(nonsecureInbound->handle);
  // No test is needed here, as only folders that opened get into the map.
  for (const auto& [tag, folder] : areas_) host_.queue.handles.close(folder.handle);
}

fileecho::Result<AreaFolder> TickFolders::openNamed(const std::string& keyword, const std::string& name, int line) {
  // The start of each message, such as "hatch.cfg:7: BAD /x"; the line number is left out when it
  // is 0.
  const std::string where = configName_ + (line > 0 ? std::string(":").append(std::to_string(line)) : std::string()) + ": " + keyword + " " + name;
  const platform::FileInfo info = host_.queue.disk.inspect(name, true);
  if (info.error != platform::DosError::None) return Problem{where + ": " + fileecho::reasonText(info.error)};
  if (info.kind != platform::FileKind::Folder) return Problem{where + ": not a folder"};
  const platform::OpenResult opened = host_.folders.openFolder(info.path);
  if (opened.error != platform::DosError::None) return Problem{where + ": " + fileecho::reasonText(opened.error)};
  return AreaFolder{info.path, opened.handle};
}

std::optional<Problem> TickFolders::open() {
  if (!config_.inbound)
    return Problem{configName_ + ": no INBOUND statement (the mailer's inbound, where TIC files arrive)"};
  if (!config_.bad) return Problem{configName_ + ": no BAD statement (the folder for TIC files that fail a check)"};
  const auto opened = [&](AreaFolder& into, const std::string& keyword, const std::string& name,
                          int line) -> std::optional<Problem> {
    auto folder = openNamed(keyword, name, line);
    if (auto* problem = std::get_if<Problem>(&folder)) return *problem;
    // Assigned only on success, so after a problem the handle is still -1.
    into = std::get<AreaFolder>(folder);
    return std::nullopt;
  };
  if (auto problem = opened(inbound, "INBOUND", *config_.inbound, config_.inboundLine)) return problem;
  if (config_.nonsecureInbound) {
    // The entry exists before its folder is open, which is why the destructor looks at its handle
    // as well.
    nonsecureInbound.emplace();
    if (auto problem =
            opened(*nonsecureInbound, "INBOUND-NONSECURE", *config_.nonsecureInbound, config_.nonsecureInboundLine)) {
      return problem;
    }
  }
  if (auto problem = opened(bad, "BAD", *config_.bad, config_.badLine)) return problem;
  // Without a TICS statement the message names OUTBOUND and its line, so that it points to a
  // statement the configuration has.
  return opened(tics, config_.ticsLine > 0 ? "TICS" : "OUTBOUND", config_.tics,
                config_.ticsLine > 0 ? config_.ticsLine : config_.outboundLine);
}

fileecho::Result<std::optional<AreaFolder>> TickFolders::area(const std::string& tag) {
  const auto name = config_.areaFolder(tag);
  // An empty optional means that the area has no folder configured, which callers can tell from a
  // Problem, a folder that could not be opened.
  if (!name) return std::optional<AreaFolder>();
  // Tags that differ only in letter case share one entry and so one handle.
  const std::string key = platform::dosUpperCase(tag);
  if (const auto found = areas_.find(key); found != areas_.end()) return std::optional(found->second);
  auto folder = openNamed("AREA-FOLDER " + tag, *name, 0);
  if (auto* problem = std::get_if<Problem>(&folder)) return *problem;
  // The caller gets a copy with the same handle, which stays owned here and must not be closed by
  // the caller. Failures are not kept, so the next request tries again.
  return std::optional(areas_.emplace(key, std::get<AreaFolder>(folder)).first->second);
}

}  // namespace quild::tick
