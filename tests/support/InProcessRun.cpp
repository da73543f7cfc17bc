/*
 * Builds a whole run inside the test process: it moves into the run's folder, makes a real host,
 * wraps it in a double and hands the roles to a RunContext. The working folder belongs to the
 * process, so runs that overlap must be nested, the last one made being destroyed first.
 */
#include "support/InProcessRun.h"

#include "runtime/Failure.h"

namespace quild::test {

// Catches Failure alone; another exception passes through to the test.
int failureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number;
  }
  return 0;
}

InProcessRun::InProcessRun(const std::filesystem::path& root, const std::filesystem::path& folder,
                           std::vector<std::string> arguments, std::vector<std::string> extraEnvironment)
    : savedFolder_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
  std::vector<std::string> environment{"QUILD_DRIVE_C=" + root.string()};
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  real_ = std::make_unique<platform::PosixHost>(environment);
  double_ = std::make_unique<HostDouble>(*real_);
  HostDouble& host = *double_;
  // The environment is moved last, after the real host has been built from it.
  context_ = std::make_unique<RunContext>(
      RunContext::Roles{host.disk, host.handles, host.terminal, host.keyboard, host.programs, real_->signals,
                        host.spooling, host.clock},
      std::move(arguments), std::move(environment));
}

InProcessRun::~InProcessRun() {
  // Goes first, while the host objects and the run's folder are still in place.
  context_.reset();
  std::filesystem::current_path(savedFolder_);
}

std::string InProcessRun::output() {
  // Text still buffered in the console has not reached the double yet.
  context_->console.flush();
  return double_->output();
}

}  // namespace quild::test
