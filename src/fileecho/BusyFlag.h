#pragma once

#include <string>
#include <string_view>

#include "fileecho/BusyNote.h"
#include "fileecho/QueueRoles.h"

namespace quild::fileecho {

// A link's busy flag: while it is there, no other program that keeps to the
// outbound's rules (the mailer included) touches the link's files. The flag
// is the entry `entry` of the link's folder, made with `sharing`, and holds
// one line, the note of its holder `holder`.
class BusyFlag {
 public:
  BusyFlag(const QueueRoles& host, const platform::SpoolFolder& folder, std::string entry, const BusyNote& holder,
           const platform::Sharing& sharing)
      : host_(host), folder_(folder), entry_(std::move(entry)), holder_(holder), sharing_(sharing) {}
  // A flag that is still raised goes with it.
  ~BusyFlag() { lower(); }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

  // Makes the flag at once: FileExists while another program's flag is
  // there, which is not waited for (the link is deferred instead). A flag
  // that a quild-hatch of this host left and that no longer runs is taken
  // away first, and this one made in its place.
  platform::DosError raise();
  // Removes the flag, if raised.
  platform::DosError lower();

  std::string path() const { return folder_.path + '/' + entry_; }

 private:
  // The flag, complete with its note before it has its name: FileExists
  // while one is there.
  platform::DosError make();

  const QueueRoles& host_;
  const platform::SpoolFolder& folder_;
  std::string entry_;
  const BusyNote& holder_;
  const platform::Sharing& sharing_;
  bool raised_ = false;
};

// Whether the flag whose bytes are `note` was left by a quild-hatch of this
// host (the one `us` names) that no longer runs: killed, or the machine
// stopped. Another program's flag never is.
bool leftByEndedHatch(platform::Spooling& spooling, const BusyNote& us, std::string_view note);

}  // namespace quild::fileecho
