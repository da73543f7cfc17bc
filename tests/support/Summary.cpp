/*
 * Finds the last line of error output that starts with a timestamped prefix, and returns either
 * its message or the output without it. Both functions rely on the same search, so they agree on
 * which line is meant.
 */
#include "support/Summary.h"

#include <cctype>
#include <string_view>

namespace quild::test {

namespace {

// A # stands for one digit; other characters must match exactly.
constexpr std::string_view kShape = "quild: ####-##-## ##:##:## UTC: ";

// Where the last summary line begins, and its length with its line end.
std::pair<std::size_t, std::size_t> summaryLine(const std::string& err) {
  std::size_t found = std::string::npos;
  std::size_t length = 0;
  for (std::size_t start = 0; start < err.size();) {
    const std::size_t end = err.find('\n', start);
    const std::size_t next = end == std::string::npos ? err.size() : end + 1;
    const std::string_view line(err.data() + start, next - start);
    // Strictly longer, because the line end counts: the bare 32-character prefix plus a newline
    // passes and yields an empty summary.
    bool shaped = line.size() > kShape.size();
    for (std::size_t i = 0; shaped && i < kShape.size(); ++i) {
      shaped = kShape[i] == '#' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0 : line[i] == kShape[i];
    }
    if (shaped) {
      // Later matches overwrite earlier ones, so the last wins.
      found = start;
      length = next - start;
    }
    start = next;
  }
  return {found, length};
}

}  // namespace

std::string summaryOf(const std::string& err) {
  const auto [at, length] = summaryLine(err);
  if (at == std::string::npos) return {};
  std::string summary = err.substr(at + kShape.size(), length - kShape.size());
  if (!summary.empty() && summary.back() == '\n') summary.pop_back();
  return summary;
}

std::string withoutSummary(const std::string& err) {
  const auto [at, length] = summaryLine(err);
  if (at == std::string::npos) return err;
  // Removes the line end as well, so the neighbouring lines join without a gap.
  return err.substr(0, at) + err.substr(at + length);
}

}  // namespace quild::test
