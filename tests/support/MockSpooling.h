#pragma once

#include <gmock/gmock.h>

#include "platform/Spooling.h"

namespace quild::test {

// Spooling whose every call the test scripts and checks.
class MockSpooling : public platform::Spooling {
 public:
  using SpoolFolder = platform::SpoolFolder;
  using Sharing = platform::Sharing;
  using Stale = std::function<bool(std::string_view)>;

  MOCK_METHOD(SpoolFolder, openFolder, (std::string_view name), (override));
  // `make` is a pointer, unlike the reference in makeFolder, so a test can match null with IsNull
  // and a given value with Pointee.
  MOCK_METHOD(SpoolFolder, openSubfolder, (const SpoolFolder& folder, std::string_view entry, const Sharing* make),
              (override));
  MOCK_METHOD(SpoolFolder, makeFolder, (const SpoolFolder& folder, std::string_view entry, const Sharing& sharing),
              (override));
  MOCK_METHOD(platform::FolderListing, listFolder, (const SpoolFolder& folder), (override));
  MOCK_METHOD(platform::DosError, removeFolder, (const SpoolFolder& folder, std::string_view entry), (override));
  MOCK_METHOD(platform::DosError, syncFileSystem, (const SpoolFolder& folder), (override));
  MOCK_METHOD(platform::OpenResult, createExclusive,
              (const SpoolFolder& folder, std::string_view entry, const Sharing& sharing), (override));
  // Takes two arguments, while the overload by name further down takes one, so the number of
  // matchers decides between them. nameFile, with three against two, and openToAppend, with three
  // against one, are told apart likewise.
  MOCK_METHOD(platform::OpenResult, createUnnamed, (const SpoolFolder& folder, const Sharing& sharing), (override));
  MOCK_METHOD(platform::DosError, nameFile, (int handle, const SpoolFolder& folder, std::string_view entry),
              (override));
  // Both replaceFile overloads take three arguments, so three plain wildcards do not settle which
  // is meant; at least one matcher needs a type, such as An<platform::FileId>() for the form by
  // name.
  MOCK_METHOD(platform::DosError, replaceFile, (int handle, const SpoolFolder& folder, std::string_view entry),
              (override));
  MOCK_METHOD(platform::DosError, discardUnnamed, (int handle), (override));
  MOCK_METHOD(platform::OpenResult, openToAppend,
              (const SpoolFolder& folder, std::string_view entry, const Sharing& sharing), (override));
  MOCK_METHOD(platform::OpenResult, openLocked,
              (const SpoolFolder& folder, std::string_view entry, const Sharing& sharing), (override));
  MOCK_METHOD(platform::OpenResult, openToRead, (const SpoolFolder& folder, std::string_view entry), (override));
  MOCK_METHOD(platform::DosError, removeFile, (const SpoolFolder& folder, std::string_view entry), (override));
  // The mock does not call `stale` by itself. To exercise the caller's predicate, an action has to
  // invoke it, for example with InvokeArgument<2>.
  MOCK_METHOD(platform::DosError, removeStale, (const SpoolFolder& folder, std::string_view entry, const Stale& stale),
              (override));
  MOCK_METHOD(void, removeLeftovers, (const SpoolFolder& folder), (override));
  MOCK_METHOD(platform::FileState, fileState, (int handle), (override));
  MOCK_METHOD(bool, processRuns, (int processId, std::uint64_t started), (override));

  MOCK_METHOD(platform::OpenResult, createUnnamed, (std::string_view folder), (override));
  MOCK_METHOD(platform::DosError, nameFile, (int handle, std::string_view name), (override));
  MOCK_METHOD(platform::DosError, replaceFile, (int handle, std::string_view name, platform::FileId replaced),
              (override));
  // The two handles are both int, so the compiler does not notice them swapped: the replaced file
  // comes first, its replacement last.
  MOCK_METHOD(platform::DosError, carryOver, (int replaced, std::uint64_t size, int replacement), (override));
  MOCK_METHOD(platform::DosError, syncFolderOf, (std::string_view name), (override));
  MOCK_METHOD(platform::OpenResult, openToAppend, (std::string_view name), (override));
};

}  // namespace quild::test
