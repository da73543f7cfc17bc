// normaliseName over an arbitrary name, from one of several current
// directories (chosen by the first byte of the input), among them one whose
// name does not fit 8.3 and one on drive D:.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/Checks.h"
#include "fuzz/ScratchDrive.h"
#include "runtime/FileNames.h"

using namespace quild;
using fuzz::failureOf;
using fuzz::promise;

namespace {

// The length bound that the first check on a successful result uses.
constexpr std::size_t kLongestName = 129;
// Host folders below the scratch drive; "D" is drive D:'s root.
constexpr std::array<std::string_view, 6> kFolders{"", "fuzz", "a.long.folder.name", "deep/er", "D", "D/sub"};
constexpr std::string_view kForbidden = "\"+,:;<=>[]|";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Runs one step past the last character so that the final part is pushed too. Adjacent separators
// give an empty part, and so does one at the end: "A\B\" gives "A", "B" and "", and an empty path
// gives one empty part. The views point into path's text, which must outlive them.
std::vector<std::string_view> partsOf(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !isSeparator(path[i])) continue;
    parts.push_back(path.substr(start, i - start));
    start = i + 1;
  }
  return parts;
}

// Eight characters at most, then at most a full stop and three more.
bool fits83(std::string_view part) {
  for (const char c : part) {
    // The cast keeps bytes from 80h up from being negative, and so taken for control codes, where
    // char is signed.
    if (static_cast<unsigned char>(c) < 0x20 || kForbidden.find(c) != std::string_view::npos) return false;
  }
  const std::size_t dot = part.find('.');
  // An empty part fits, as the root and a closing separator need.
  if (dot == std::string_view::npos) return part.size() <= 8;
  return dot >= 1 && dot <= 8 && part.size() - dot - 1 <= 3 && part.find('.', dot + 1) == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const auto folder : kFolders) fuzz::ScratchDrive::instance().makeFolder(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  if (size == 0 || size > Text::kMaxLength + 1) return 0;
  auto& drive = fuzz::ScratchDrive::instance();
  const fuzz::ScratchDrive::Visit visit(drive, kFolders[input[0] % kFolders.size()]);
  const std::string_view name(reinterpret_cast<const char*>(input + 1), size - 1);
  auto& disk = drive.disk();

  Text result;
  const int failure = failureOf([&] { result = normaliseName(Text(name), disk); });

  const bool withDrive = name.size() >= 2 && name[1] == ':';
  // The colon alone marks a drive, so the letter may be any byte, as in "1:X"; only a to z are
  // folded.
  char letter = withDrive ? name[0] : disk.currentDrive();
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  const std::string_view rest = name.substr(withDrive ? 2 : 0);
  // "D:" and "D:SUB" are relative, "D:\SUB" is not.
  const bool relative = rest.empty() || !isSeparator(rest.front());
  const auto current = disk.currentDirectory(letter);

  if (failure != 0) {
    promise(failure == 64 || failure == 68, "normaliseName fails only with 64 or 68");
    // Comparing the two conditions for equality also forbids 64 for a relative name on an absent
    // drive.
    promise((failure == 68) == (relative && !current), "68 exactly for a relative name on a drive that is not there");
    return 0;
  }
  promise(!relative || current.has_value(), "a relative name on a drive that is not there fails with 68");

  const std::string_view normal = result.view();
  promise(normal.size() <= kLongestName, "a normalised name has at most 129 characters");
  promise(normal.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string_view::npos, "a normalised name is upper case");
  promise(normal.size() >= 3 && normal[0] == letter && normal[1] == ':' && isSeparator(normal[2]),
          "a normalised name begins with its drive, a colon and the root");

  const auto parts = partsOf(normal.substr(3));
  // *current is read only for a relative name, after the promise above that there is a current
  // directory.
  const auto currentParts = relative && !current->empty() ? partsOf(*current) : std::vector<std::string_view>{};
  std::size_t fromCurrent = 0;
  // Counts the leading parts shared with the current directory, which alone may break 8.3. If the
  // current directory is X\Y and the result X\Q, one part is shared and Q must fit.
  while (fromCurrent < parts.size() && fromCurrent < currentParts.size() &&
         parts[fromCurrent] == currentParts[fromCurrent]) {
    ++fromCurrent;
  }
  bool allFit = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    promise(parts[i] != "." && parts[i] != "..", "no part of a normalised name is . or ..");
    promise(!parts[i].empty() || i + 1 == parts.size(), "only the last part of a normalised name may be empty");
    const bool fits = fits83(parts[i]);
    promise(fits || i < fromCurrent, "each part of the name fits 8.3, except those of the current directory");
    allFit = allFit && fits;
  }
  // A second reading sees an absolute name, in which a long folder name no longer comes from the
  // current directory, so only a result whose parts all fit must come back unchanged.
  if (allFit) {
    Text again;
    const int refused = failureOf([&] { again = normaliseName(result, disk); });
    promise(refused == 0 && again == result, "normalising a normalised name gives it unchanged");
  }
  return 0;
}
