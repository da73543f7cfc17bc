/*
 * Numbers the calls to decide which one fails or ends the program, and tracks the handles still
 * open.
 */
#include "support/FaultPlan.h"

namespace quild::test {

using platform::DosError;

std::optional<DosError> FaultPlan::fault(std::string entry) {
  ++calls_;
  log_.push_back(std::move(entry));
  // Comes after the counting, so a signal set for call 3 already makes call 3 fail.
  if (!ended_ && !held_ && signalCame()) end();
  if (ended_) return DosError::Other;
  if (calls_ != failAt_) return std::nullopt;
  return failWith_;
}

platform::OpenResult FaultPlan::opened(platform::OpenResult result) {
  if (result.error == DosError::None) handles_.insert(result.handle);
  return result;
}

bool FaultPlan::closed(int handle) {
  handles_.erase(handle);
  return holds_.erase(handle) != 0;
}

}  // namespace quild::test
