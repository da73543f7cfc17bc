/*
 * Pins the table from host errno values to DOS errors, which of those count as critical, and what
 * a real PosixHost reports for awkward paths. The last test matters because the host can answer
 * differently from the bare table, depending on where in a path the error arises.
 */
#include "platform/ErrnoMap.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/PosixHost.h"
#include "support/TempTree.h"

namespace quild::platform {
namespace {

TEST(PosixHostErrnoTest, EachHostErrorIsWhatDosWouldHaveSaid) {
  const struct {
    int error;
    DosError dos;
  } cases[] = {
      {ENOENT, DosError::FileNotFound},      {ENOTDIR, DosError::PathNotFound},
      {ENAMETOOLONG, DosError::PathNotFound}, {ELOOP, DosError::PathNotFound},
      {EACCES, DosError::AccessDenied},      {EPERM, DosError::AccessDenied},
      {EOVERFLOW, DosError::AccessDenied},   {EEXIST, DosError::FileExists},
      {EISDIR, DosError::AccessDenied},      {ETXTBSY, DosError::SharingViolation},
      {EBUSY, DosError::SharingViolation},   {EMFILE, DosError::TooManyOpenFiles},
      {ENFILE, DosError::TooManyOpenFiles},  {ENOMEM, DosError::NoMemory},
      {EAGAIN, DosError::NoMemory},          {ENOSPC, DosError::DirectoryFull},
      {EDQUOT, DosError::DirectoryFull},     {EROFS, DosError::WriteProtected},
      {ENXIO, DosError::DeviceNotReady},     {ENODEV, DosError::DeviceNotReady},
      {EIO, DosError::GeneralFailure},       {EINVAL, DosError::Other},
      {ESTALE, DosError::Other},             {0, DosError::Other},
  };
  // Values with no DOS counterpart, 0 among them, come out as Other.
  for (const auto& c : cases) EXPECT_EQ(errnoToDos(c.error), c.dos) << c.error;
}

TEST(PosixHostErrnoTest, OnlyDeviceFaultsAreCriticalErrors) {
  for (const int error : {EROFS, ENXIO, ENODEV, EIO}) EXPECT_TRUE(isCriticalError(errnoToDos(error))) << error;
  // A full disk (ENOSPC) is reported as DirectoryFull and so is an ordinary error, not a critical
  // one.
  for (const int error : {ENOENT, ENOTDIR, EACCES, EISDIR, ETXTBSY, EMFILE, ENOMEM, ENOSPC, EINVAL}) {
    EXPECT_FALSE(isCriticalError(errnoToDos(error))) << error;
  }
}

TEST(PosixHostErrnoTest, HostRefusalsOfRealFiles) {
  const test::TempTree tree;
  PosixHost host({"QUILD_DRIVE_C=" + tree.root().string()});
  // The link points at itself, so resolving it can only end in ELOOP.
  std::filesystem::create_symlink("loop", tree.path("loop"));
  // The table alone gives PathNotFound for ELOOP; as the last part of a path it must be
  // AccessDenied instead.
  EXPECT_EQ(host.disk.open("C:\\LOOP").error, DosError::AccessDenied);  // ELOOP: a link is no file
  EXPECT_EQ(host.disk.open("C:\\LOOP\\X").error, DosError::PathNotFound);  // ELOOP in a folder
  // 300 characters exceed the 255 bytes that common Linux file systems allow in one name.
  EXPECT_EQ(host.disk.createNew(tree.root().string() + "/" + std::string(300, 'N')).error,
            DosError::PathNotFound);  // ENAMETOOLONG
}

}  // namespace
}  // namespace quild::platform
