/*
 * Puts an arrived file into its area's folder, takes away the older files it replaces and enters
 * it in the area's listing. Names are matched with the folder's own entries in any letter case,
 * and the spelling found there is used for placing as well as for listing. The steps run so that
 * the file is on the disk in the area before a copied original leaves the inbound. Older files go
 * only once the new one is in place, and the listing comes last.
 */
#include "tick/Filing.h"

#include "fileecho/BoardListing.h"
#include "fileecho/Reasons.h"
#include "platform/DosNames.h"
#include "platform/DosPattern.h"

namespace quild::tick {

using fileecho::Problem;
using platform::DosError;

namespace {

Problem notFiled(const std::string& path, DosError error) {
  return Problem{"cannot file it in " + path + " (" + fileecho::reasonText(error) + ")"};
}

// The name the area's folder already spells `name` with, in any letter
// case; else `name`.
std::string spelling(const platform::FolderNames& entries, const std::string& name) {
  // The first match wins. Using its spelling lets a new "game.zip" take the place of "GAME.ZIP"
  // instead of standing beside it where the host tells the two apart.
  for (const auto& entry : entries.names) {
    if (platform::sameIgnoringCase(entry, name)) return entry;
  }
  return name;
}

// Takes away the area's files that `pattern` names, but `kept`.
std::vector<std::string> replaceOlder(TickRoles& host, const AreaFolder& area, const platform::FolderNames& entries,
                                      const std::string& pattern, const std::string& kept) {
  std::vector<std::string> gone;
  // A pattern with a path or drive in it takes nothing away, as only names in the area's own
  // folder may be meant.
  if (pattern.find_first_of("/\\:") != std::string::npos) return gone;
  const platform::DosPattern names(pattern);
  for (const auto& entry : entries.names) {
    // The new file may match its own pattern, as GAME2.ZIP does GAME*.ZIP, and must not be taken
    // away with the old ones.
    if (platform::sameIgnoringCase(entry, kept) || !platform::isPlainName(entry) || !names.matches(entry)) continue;
    const platform::OpenResult open = host.folders.openEntry(area.handle, entry);
    if (open.error != DosError::None) continue;  // no ordinary file
    host.queue.handles.close(open.handle);
    // The id from the open goes along to name the very file that was looked at; only a removal
    // that succeeded is reported.
    if (host.folders.removeEntry(area.handle, entry, open.id) == DosError::None) gone.push_back(entry);
  }
  return gone;
}

}  // namespace

std::string listingDescription(const fileecho::ReceivedTic& tic) {
  std::string text;
  // Only the first long line stands in, and only when there is no short description.
  if (tic.desc.empty() && !tic.ldesc.empty()) text = tic.ldesc.front();
  for (const auto& line : tic.desc) {
    if (!text.empty()) text += ' ';
    text += line;
  }
  for (char& c : text) {
    // Control codes become blanks so that the text stays on one line. Without the cast, codes from
    // 0x80 up would be negative where char is signed, and would be blanked too.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  return text;
}

fileecho::Result<Filed> fileArrival(TickRoles& host, int inbound, const Arrived& arrived, const AreaFolder& area,
                                    const fileecho::ReceivedTic& tic, bool replaces,
                                    const std::optional<std::string>& listing) {
  // Listed before the file is placed, so that an older file's spelling can be found; the same list
  // later serves the replacing.
  const platform::FolderNames entries = host.folders.list(area.handle);
  if (entries.error != DosError::None) return notFiled(area.path, entries.error);
  Filed filed;
  filed.name = spelling(entries, *tic.file);
  // The mailer's bytes may still be in memory only.
  if (const DosError synced = host.queue.handles.sync(arrived.file.handle); synced != DosError::None) {
    return notFiled(area.path, synced);
  }
  const platform::PlaceResult placed =
      host.folders.place(arrived.file.handle, inbound, arrived.name, area.handle, filed.name, true);
  if (placed.error != DosError::None) return notFiled(area.path, placed.error);
  // Both the caller and the TIC must ask for the replacing.
  if (replaces && tic.replaces) filed.replaced = replaceOlder(host, area, entries, *tic.replaces, filed.name);
  if (const DosError synced = host.folders.syncFolder(area.handle); synced != DosError::None) {
    return notFiled(area.path, synced);
  }
  // Only a copy leaves the original behind. It goes after the area's folder is synced, so a crash
  // in between leaves the file in both folders rather than in neither.
  if (placed.placing == platform::Placing::Copied) {
    host.folders.removeEntry(inbound, arrived.name, arrived.file.id);
  }
  if (const DosError synced = host.folders.syncFolder(inbound); synced != DosError::None) {
    return notFiled(area.path, synced);
  }
  // A problem with the listing is handed back within the result, because the file itself is filed
  // by now.
  filed.listing = listInArea(host, area, tic, listing);
  return filed;
}

std::string filedName(TickRoles& host, const AreaFolder& area, const fileecho::ReceivedTic& tic) {
  return spelling(host.folders.list(area.handle), *tic.file);
}

bool filedAlready(TickRoles& host, const AreaFolder& area, const fileecho::ReceivedTic& tic) {
  const platform::FolderNames entries = host.folders.list(area.handle);
  // A folder or file that cannot be read counts as not filed.
  if (entries.error != DosError::None) return false;
  const platform::OpenResult open = host.folders.openEntry(area.handle, spelling(entries, *tic.file));
  if (open.error != DosError::None) return false;
  // The size is compared first, which spares reading a file that differs anyway; without a Size
  // the Crc alone decides. A failed read gives no Crc and so does not equal the one the TIC
  // states.
  const bool same = (!tic.size || open.size == *tic.size) && fileCrc(host.queue.handles, open.handle) == tic.crc;
  host.queue.handles.close(open.handle);
  return same;
}

std::optional<Problem> listInArea(TickRoles& host, const AreaFolder& area, const fileecho::ReceivedTic& tic,
                                  const std::optional<std::string>& listing) {
  if (!listing) return std::nullopt;
  // The folder is read again for the name, so the listing gets the spelling the file now has
  // there.
  return fileecho::listFile(host.queue, area.path + "/" + *listing, filedName(host, area, tic), listingDescription(tic))
      .problem;
}

}  // namespace quild::tick
