#pragma once

#include "fileecho/OpenFolder.h"
#include "fileecho/OutboundPlace.h"
#include "fileecho/Problem.h"
#include "fileecho/QueueRoles.h"
#include "fileecho/SpoolFolders.h"

namespace quild::fileecho {

// The folder that holds a link's flow file and busy flag: the outbound, or
// its zone's folder beside it, or its node's point folder in either.
class LinkFolder {
 public:
  LinkFolder(const platform::SpoolFolder& outbound, OpenFolder zone, OpenFolder point)
      : outbound_(&outbound), zone_(std::move(zone)), point_(std::move(point)) {}

  const platform::SpoolFolder& operator*() const {
    if (point_.isOpen()) return *point_;
    return zone_.isOpen() ? *zone_ : *outbound_;
  }
  const platform::SpoolFolder* operator->() const { return &**this; }

 private:
  const platform::SpoolFolder* outbound_;
  OpenFolder zone_;
  OpenFolder point_;
};

// Opens the folder of `place` from the outbound down, by descriptor: a zone
// or point folder is never reached through a link, and is made where
// missing, with the spool's sharing.
Result<LinkFolder> openLinkFolder(const QueueRoles& host, const SpoolFolders& spool, const OutboundPlace& place);

}  // namespace quild::fileecho
