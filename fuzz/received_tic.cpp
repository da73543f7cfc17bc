// readReceivedTic over the bytes of an arbitrary TIC file, then
// checkReceivedTic over what it read: a bad TIC has a one-line printable
// reason; an accepted one keeps exactly the non-empty lines a plain reading
// of the line ends gives, every value keeps its rule, and the lines it keeps
// read back, with CR LF or with LF, as the same TIC.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fileecho/ReceivedTic.h"
#include "fileecho/TicChecks.h"
#include "fuzz/Checks.h"
#include "platform/DosNames.h"

using namespace quild;
using namespace quild::fileecho;
using fuzz::promise;

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Bytes from 80h up are no control codes; without the cast they would be negative where char is
// signed and count as such.
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

bool holdsControl(std::string_view text) { return std::any_of(text.begin(), text.end(), isControl); }

// The lines of the file a byte at a time: CR LF, LF and a lone CR each end
// one; 1Ah as the last byte is no part of it. Each line is taken from its
// first byte that is no blank or tab (before the first kept line, nor part
// of a byte-order mark); lines of nothing else are left out.
std::vector<std::string> plainLines(std::string_view bytes) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  // One 1Ah at most is removed, so of two at the end the first stays in the last line.
  if (!bytes.empty() && bytes.back() == '\x1A') bytes.remove_suffix(1);
  std::vector<std::string> lines;
  std::string line;
  // Strips the collected line and keeps it if anything is left. The loop repeats because blanks
  // and marks may alternate: blank, mark, tab, "Area" is cut to "Area". lines.empty() means that
  // no line was kept yet, so a mark after leading blank lines is still dropped, while one after a
  // kept line stays.
  const auto end = [&] {
    std::string_view kept = line;
    for (bool more = true; more;) {
      more = false;
      if (!kept.empty() && isBlank(kept.front())) {
        kept.remove_prefix(1);
        more = true;
      } else if (lines.empty() && kept.starts_with(kMark)) {
        kept.remove_prefix(kMark.size());
        more = true;
      }
    }
    if (!kept.empty()) lines.emplace_back(kept);
    line.clear();
  };
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\r') {
      if (at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
      end();
    } else if (bytes[at] == '\n') {
      end();
    } else {
      line += bytes[at];
    }
  }
  // Takes a last line that has no line end; after a line end it finds an empty line and adds
  // nothing.
  end();
  return lines;
}

std::string written(const ReceivedTic& tic, std::string_view lineEnd) {
  std::string text;
  // The last line gets a line end too, so a 1Ah that closes its text is not the last byte, which
  // plainLines would drop.
  for (const auto& line : tic.lines) (text += line.text) += lineEnd;
  return text;
}

// Counts each repetition of a keyword, but not its lines for which blank() holds, which
// checkValues expects to leave no entry.
std::size_t valuesOf(const ReceivedTic& tic, TicKeyword keyword) {
  return static_cast<std::size_t>(std::count_if(tic.lines.begin(), tic.lines.end(), [&](const TicLine& line) {
    return line.keyword == keyword && !line.blank();
  }));
}

void checkLines(const ReceivedTic& tic, std::string_view bytes) {
  const auto plain = plainLines(bytes);
  promise(tic.lines.size() == plain.size(), "every line that is not empty is kept, and only those");
  for (std::size_t i = 0; i < tic.lines.size() && i < plain.size(); ++i) {
    const TicLine& line = tic.lines[i];
    promise(line.text.size() <= kLongestTicLine, "no kept line is longer than the bound");
    promise(line.text.find_first_of("\r\n") == std::string::npos, "no kept line holds a line end");
    const std::string_view word = std::string_view(line.text).substr(0, line.text.find_first_of(" \t"));
    promise(line.keyword == ticKeyword(word), "a line's keyword is its first word's");
    // A view to cut: a known keyword's value has lost the blanks at its end but the line's text
    // has not, so "Desc disk  " ends with "disk" only after the loop. Other lines are compared
    // with their blanks.
    std::string_view text = line.text;
    if (line.keyword != TicKeyword::Other) {
      while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    }
    promise(text.ends_with(line.value), "a line's value ends its text, but for a known keyword's blanks at the end");
    if (line.keyword == TicKeyword::From) {
      // The text may be shorter than the plain line here, because what follows the address is cut
      // off, so it is compared as a beginning.
      promise(plain[i].starts_with(line.text), "a From line is kept up to its address");
      promise(line.value.find_first_of(" \t") == std::string::npos, "nothing after From's address is kept");
    } else {
      promise(line.text == plain[i], "a line is kept as it came, from its keyword on");
    }
    if (line.keyword != TicKeyword::Other) {
      promise(line.value.empty() || !isBlank(line.value.back()), "a known keyword's value has no blank at its end");
    }
  }
}

void checkValues(const ReceivedTic& tic) {
  // An absent field passes here and in the loop below; one that is present must not be empty.
  promise(!tic.area ||
              (!tic.area->empty() && !holdsControl(*tic.area) && tic.area->find_first_of(" \t") == std::string::npos),
          "an Area tag is one word without control codes");
  for (const auto* name : {&tic.file, &tic.longName, &tic.magic, &tic.replaces, &tic.password}) {
    promise(!*name || (!(*name)->empty() && !holdsControl(**name)), "a name has no control code");
  }
  promise(!tic.size || *tic.size <= 9223372036854775807u, "a Size fits a file's length");
  promise(!tic.date || *tic.date >= 0, "a Date is a Unix time");
  promise(tic.desc.size() == valuesOf(tic, TicKeyword::Desc), "every Desc line with a value is a description line");
  promise(tic.ldesc.size() == valuesOf(tic, TicKeyword::Ldesc), "every Ldesc line with a value is one");
  promise(tic.path.size() == valuesOf(tic, TicKeyword::Path), "every Path line with a value is a path entry");
  // One Seenby line can list several addresses, so this is a lower bound where the three counts
  // above are exact.
  promise(tic.seenby.size() >= valuesOf(tic, TicKeyword::Seenby), "every Seenby line gives an address or more");
  // A repeated keyword still fills one field, so presence is compared, not the count.
  promise(tic.crc.has_value() == (valuesOf(tic, TicKeyword::Crc) > 0), "a Crc line with a value gives the Crc");
  promise(tic.size.has_value() == (valuesOf(tic, TicKeyword::Size) > 0), "a Size line with a value gives the Size");
}

void checkChecks(const ReceivedTic& tic) {
  const FtnAddress self{2, 250, 2, 0};
  const auto fault = checkReceivedTic(tic, self);
  if (fault) {
    promise(!fault->reason.empty(), "a failed check gives a reason");
  } else {
    promise(tic.area && tic.file && tic.crc && tic.origin && tic.from && tic.created && !tic.path.empty() &&
                !tic.seenby.empty() && tic.password,
            "a TIC that passes has every required keyword");
    promise(platform::isPlainName(*tic.file), "a TIC that passes names a plain 8.3 file");
    promise(std::none_of(tic.path.begin(), tic.path.end(),
                         [&](const PathLine& line) { return line.address.address == self; }),
            "a TIC that passes has not been here");
  }
  if (!tic.path.empty()) {
    // Arbitrary bytes seldom name self, so the check is repeated with an address taken from the
    // path, for which a fault is certain to be due.
    promise(checkReceivedTic(tic, tic.path.back().address.address).has_value(),
            "a system that a Path line names finds a fault");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(input), size);
  const auto read = readReceivedTic(bytes);
  if (const auto* bad = std::get_if<BadTic>(&read)) {
    promise(!bad->reason.empty() && bad->reason.size() <= 200, "a reason is one short line");
    // The range leaves out CR, LF and the other control codes, which makes the reason one line.
    promise(std::all_of(bad->reason.begin(), bad->reason.end(), [](char c) { return c >= ' ' && c <= '~'; }),
            "a reason is printable ASCII");
    return 0;
  }
  const auto& tic = std::get<ReceivedTic>(read);
  checkLines(tic, bytes);
  checkValues(tic);
  checkChecks(tic);
  // Whole ReceivedTic values are compared, so a field that depended on something not kept, such as
  // text after From's address, would show as a difference.
  for (const std::string_view lineEnd : {"\r\n", "\n"}) {
    const auto again = readReceivedTic(written(tic, lineEnd));
    promise(std::holds_alternative<ReceivedTic>(again) && std::get<ReceivedTic>(again) == tic,
            "the kept lines read back as the same TIC");
  }
  return 0;
}
