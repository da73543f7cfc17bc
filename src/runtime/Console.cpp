#include "runtime/Console.h"

#include <charconv>

#include "runtime/RedirectedOutput.h"
#include "runtime/Screen.h"

namespace quild {

namespace {

// A pipe's worth: redirected output, a listing's worth of lines, goes out in few
// large writes.
constexpr std::size_t kFlushSize = 65536;

// The fit rule: an item that does not fit in what is left of a line that
// holds something already starts on a new line.
bool startsNewLine(const ConsoleSink& sink, std::size_t itemSize) {
  const int used = sink.columnsUsed();
  return used > 0 && static_cast<long>(itemSize) > sink.lineWidth() - used;
}

}  // namespace

Console::Console(platform::Terminal& terminal, std::unique_ptr<ConsoleSink> sink)
    : terminal_(terminal), sink_(std::move(sink)) {
  sink_->takeOver(pending_);
}

Console::~Console() { release(); }

std::unique_ptr<ConsoleSink> Console::sinkFor(platform::Terminal& terminal) {
  if (!terminal.isConsole(platform::StdHandle::Output)) return std::make_unique<RedirectedOutput>();
  return Screen::onTerminal(terminal);
}

void Console::printNumber(Int16 number) {
  char digits[8];
  const int value = number.value();
  const auto end = std::to_chars(digits, digits + sizeof digits, value < 0 ? -value : value).ptr;
  std::string form(1, value < 0 ? '-' : ' ');
  form.append(digits, end);
  form += ' ';
  printText(form);
}

void Console::endLine() {
  echo("\r");
  sink_->endLine(pending_);
  if (pending_.size() >= kFlushSize) flush();
}

void Console::writeRaw(std::string_view bytes) {
  echo(bytes);
  for (const char c : bytes) sink_->putRaw(static_cast<unsigned char>(c), pending_);
  flush();
}

namespace {

std::string_view viewOf(std::string_view piece) { return piece; }
std::string_view viewOf(PaddedPart piece) { return piece.view(); }

}  // namespace

template <typename Piece>
void Console::printItem(std::initializer_list<Piece> pieces) {
  std::size_t size = 0;
  for (const Piece piece : pieces) size += viewOf(piece).size();
  if (startsNewLine(*sink_, size)) put("\r");
  if (printerEcho_ && sink_->onScreen()) {
    // The printer takes the item in one piece, as it takes any other.
    std::string item;
    for (const Piece piece : pieces) item.append(viewOf(piece));
    echo(item);
  }
  for (const Piece piece : pieces) sink_->put(piece, pending_);
  if (pending_.size() >= kFlushSize) flush();
}

void Console::printText(std::initializer_list<std::string_view> pieces) { printItem(pieces); }

void Console::printLine(std::initializer_list<PaddedPart> pieces) {
  printItem(pieces);
  endLine();
}

void Console::echo(std::string_view bytes) {
  if (!printerEcho_ || !sink_->onScreen()) return;
  if (terminal_.printerWrite(bytes) != platform::DosError::None) {
    printerEcho_ = false;
    raise(Error::DeviceTimeout);
  }
}

void Console::put(std::string_view bytes) {
  echo(bytes);
  sink_->put(bytes, pending_);
}

void Console::flush() {
  if (pending_.empty()) return;
  terminal_.writeOutput(pending_.view());
  pending_.clear();
}

void Console::release() {
  if (released_) return;
  sink_->giveBack(pending_);
  flush();
  // The screen is as it was found: nothing for a signal to put back.
  if (sink_->onScreen()) terminal_.screenChanged(false);
  released_ = true;
}

void Console::reclaim() {
  if (!released_) return;
  released_ = false;
  sink_->takeOver(pending_);
}

}  // namespace quild
