/*
 * Ties an open spool folder to the platform::Handles that must close it, so that one object at a
 * time owns the handle. Moving hands over both parts and leaves the source closed, and the
 * destructor or an assignment closes what is still held.
 */
#pragma once

#include <utility>

#include "platform/Handles.h"
#include "platform/Spooling.h"

namespace quild::fileecho {

// A folder opened for spooling, closed when it goes.
class OpenFolder {
 public:
  OpenFolder() = default;
  OpenFolder(platform::Handles& handles, platform::SpoolFolder folder)
      : handles_(&handles), folder_(std::move(folder)) {}
  ~OpenFolder() { close(); }
  OpenFolder(OpenFolder&& other) noexcept
      : handles_(std::exchange(other.handles_, nullptr)), folder_(std::exchange(other.folder_, {})) {}
  OpenFolder& operator=(OpenFolder&& other) noexcept {
    if (this != &other) {
      close();
      handles_ = std::exchange(other.handles_, nullptr);
      folder_ = std::exchange(other.folder_, {});
    }
    return *this;
  }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  // A null handles_ alone marks a default or moved-from object as closed, whatever number
  // folder_.handle holds.
  bool isOpen() const { return handles_ != nullptr && folder_.handle >= 0; }
  const platform::SpoolFolder& operator*() const { return folder_; }
  const platform::SpoolFolder* operator->() const { return &folder_; }

 private:
  // Clearing handles_ makes a second call harmless.
  void close() {
    if (isOpen()) handles_->close(folder_.handle);
    handles_ = nullptr;
  }

  platform::Handles* handles_ = nullptr;
  platform::SpoolFolder folder_{};
};

}  // namespace quild::fileecho
