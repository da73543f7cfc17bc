#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/PosixHost.h"
#include "runtime/RunContext.h"
#include "support/HostDouble.h"
#include "support/Printers.h"

namespace quild::test {

// The error number with which `action` stops the run; 0 when it does not.
int failureOf(const std::function<void()>& action);

// A run inside the test process, in `folder` with C: mapped onto `root`: the
// real host behind a double that keeps the console output. The signals are
// the real host's, and not counted.
class InProcessRun {
 public:
  InProcessRun(const std::filesystem::path& root, const std::filesystem::path& folder,
               std::vector<std::string> arguments = {}, std::vector<std::string> extraEnvironment = {});
  ~InProcessRun();
  InProcessRun(const InProcessRun&) = delete;
  InProcessRun& operator=(const InProcessRun&) = delete;

  HostDouble& host() { return *double_; }
  RunContext& context() { return *context_; }
  // The console output so far, flushed.
  std::string output();

 private:
  std::filesystem::path savedFolder_;
  std::unique_ptr<platform::PosixHost> real_;
  std::unique_ptr<HostDouble> double_;
  std::unique_ptr<RunContext> context_;
};

}  // namespace quild::test
