/*
 * Keeps one temporary folder per process and gives it to a PosixHost as drives C: and D: through
 * QUILD_DRIVE_ settings. The first call of instance() does all the setup, and later calls return
 * the same object. write, read and makeFolder turn a relative name into a host path below the
 * root, while a Visit moves the process into such a folder and then back to its starting
 * directory.
 */
#include "fuzz/ScratchDrive.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/Checks.h"

namespace quild::fuzz {

namespace {

std::string madeRoot() {
  char pattern[] = "/tmp/quild-fuzz-XXXXXX";
  promise(::mkdtemp(pattern) != nullptr, "a scratch folder can be made under /tmp");
  return pattern;
}

// Set once, for the removal at exit; the drive itself is never destroyed.
std::string* removalRoot = nullptr;

void removeRoot() {
  std::error_code ignored;
  std::filesystem::remove_all(*removalRoot, ignored);
}

}  // namespace

ScratchDrive& ScratchDrive::instance() {
  static ScratchDrive* drive = new ScratchDrive();
  return *drive;
}

ScratchDrive::ScratchDrive() : home_(std::filesystem::current_path()), root_(madeRoot()) {
  // The exit handler reads root_ through this pointer, so it must be set before the handler is
  // registered.
  removalRoot = &root_;
  std::atexit(removeRoot);
  makeFolder("D");
  real_ = std::make_unique<platform::PosixHost>(
      std::vector<std::string>{"QUILD_DRIVE_C=" + root_, "QUILD_DRIVE_D=" + path("D")});
  terminal_.console = false;
  terminal_.utf8 = false;
}

std::string ScratchDrive::path(std::string_view relative) const {
  return relative.empty() ? root_ : root_ + "/" + std::string(relative);
}

void ScratchDrive::write(std::string_view relative, std::string_view bytes) const {
  std::ofstream out(path(relative), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  promise(static_cast<bool>(out.flush()), "a scratch file can be written");
}

std::string ScratchDrive::read(std::string_view relative) const {
  std::ifstream in(path(relative), std::ios::binary);
  promise(static_cast<bool>(in), "a scratch file can be read");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ScratchDrive::makeFolder(std::string_view relative) const {
  std::filesystem::create_directories(path(relative));
}

ScratchDrive::Visit::Visit(const ScratchDrive& drive, std::string_view relative) : drive_(drive) {
  promise(::chdir(drive.path(relative).c_str()) == 0, "a scratch folder can be entered");
}

ScratchDrive::Visit::~Visit() {
  // home_ was taken when the drive was made, so leaving an inner Visit does not lead back to the
  // folder of an outer one.
  promise(::chdir(drive_.home_.c_str()) == 0, "the starting folder can be entered again");
}

}  // namespace quild::fuzz
