#include "hatch/Hatching.h"

#include <optional>
#include <string>
#include <vector>

#include "cli/ProgramTexts.h"
#include "hatch/CommandLine.h"
#include "hatch/ConfigurationFile.h"
#include "hatch/DataFile.h"
#include "hatch/HelpText.h"
#include "hatch/LinkQueue.h"
#include "hatch/Reasons.h"
#include "hatch/TicFile.h"
#include "platform/ProcessStart.h"

namespace quild::hatch {

namespace {

using platform::DosError;

int failed(platform::Terminal& terminal, const std::string& message) {
  terminal.writeError("quild-hatch: " + message + "\n");
  return 1;
}

// The host path of the folder that `name` (a statement's value) names; `what`
// says which folder it is in the problem.
Result<std::string> hostFolder(platform::Disk& disk, const std::string& name, const std::string& what) {
  const platform::FileInfo info = disk.inspect(name, true);
  if (info.error != DosError::None) {
    return Problem{what + " " + name + " cannot be found (" + reasonText(info.error) + ")"};
  }
  if (info.kind != platform::FileKind::Folder) return Problem{what + " " + name + " is not a folder"};
  std::string path = info.path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (!listablePath(path)) return Problem{what + " " + name + " is at " + path + ", which a flow file cannot list"};
  return path;
}

int hatchFile(const QueueRoles& host, platform::Terminal& terminal, const std::vector<std::string>& environment,
              int processId, const HatchRequest& request) {
  const std::string configName = configurationName(request.config, platform::environmentValue(environment, "QUILD_HATCH_CONFIG"));
  const auto read = readConfiguration(host.disk, host.handles, configName);
  if (const auto* problem = std::get_if<Problem>(&read)) return failed(terminal, problem->text);
  const Configuration& config = std::get<Configuration>(read);
  const std::string& file = request.file;
  const Area* area = config.area(request.area);
  if (!area) return failed(terminal, file + ": the area " + request.area + " is not configured in " + configName);

  const auto data = readDataFile(host.disk, host.handles, config.files, file);
  if (const auto* problem = std::get_if<Problem>(&data)) return failed(terminal, file + ": " + problem->text);
  const auto outbound = hostFolder(host.disk, config.outbound, "the outbound");
  if (const auto* problem = std::get_if<Problem>(&outbound)) return failed(terminal, file + ": " + problem->text);
  const auto tics = hostFolder(host.disk, config.tics, "the TIC folder");
  if (const auto* problem = std::get_if<Problem>(&tics)) return failed(terminal, file + ": " + problem->text);

  const DataFile& dataFile = std::get<DataFile>(data);
  const Spool spool{std::get<std::string>(outbound), config.address.zone, std::get<std::string>(tics), dataFile.path};
  const Hatch hatch{.area = area->tag,
                    .areaDescription = area->description,
                    .origin = config.address,
                    .fileName = dataFile.name,
                    .size = dataFile.size,
                    .modified = dataFile.modified,
                    .description = request.description,
                    .crc = dataFile.crc,
                    .now = host.clock.unixTime(),
                    .downlinks = area->links};
  std::string queued;
  int status = 0;
  for (const auto& link : area->links) {
    const LinkSettings& settings = config.links.at(link);
    const LinkOutcome outcome =
        queueForLink(host, processId, spool, link, settings.flavour, ticText(hatch, settings.password));
    if (outcome.queued) queued += ' ' + formatFtnAddress(link);
    if (outcome.problem) status = failed(terminal, dataFile.name + ' ' + *outcome.problem);
  }
  if (!queued.empty()) terminal.writeOutput(dataFile.name + " hatched into " + area->tag + " for" + queued + "\n");
  return status;
}

}  // namespace

int runHatch(const QueueRoles& host, platform::Terminal& terminal, const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment, int processId) {
  const CommandLine line = parseCommandLine(arguments);
  if (std::holds_alternative<HelpRequest>(line)) {
    terminal.writeOutput(kHelpText);
    return 0;
  }
  if (std::holds_alternative<VersionRequest>(line)) {
    terminal.writeOutput(cli::versionLine("quild-hatch") + "\n");
    return 0;
  }
  if (const auto* usage = std::get_if<UsageError>(&line)) {
    terminal.writeError(cli::usageError("quild-hatch", usage->message));
    return 2;
  }
  return hatchFile(host, terminal, environment, processId, std::get<HatchRequest>(line));
}

}  // namespace quild::hatch
