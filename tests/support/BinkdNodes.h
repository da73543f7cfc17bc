#pragma once

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quild::test {

// One binkd node on 127.0.0.1, in a folder of its own: its binkd.cfg, its
// outbound of zone 2 (outb), its secure and non-secure inbounds (in,
// in-unsec), its log, and a quild configuration (hatch.cfg) that names the
// same folders. Its port is picked free when BinkdNodes makes it.
class BinkdNode {
 public:
  BinkdNode(const std::filesystem::path& folder, std::string address, std::string name, int port);
  ~BinkdNode();
  BinkdNode(const BinkdNode&) = delete;
  BinkdNode& operator=(const BinkdNode&) = delete;

  const std::string& address() const { return address_; }
  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path outbound() const { return folder_ / "outb"; }
  std::filesystem::path inbound() const { return folder_ / "in"; }
  std::filesystem::path nonsecureInbound() const { return folder_ / "in-unsec"; }
  std::filesystem::path badFolder() const { return folder_ / "bad"; }
  std::filesystem::path ticFolder() const { return folder_ / "tics"; }
  std::filesystem::path hatchConfig() const { return folder_ / "hatch.cfg"; }
  int port() const { return port_; }

  // A `node` line for `peer`: with a password the sessions with it are
  // secure; with "-" this node calls it but does not know it as secure.
  void know(const BinkdNode& peer, const std::string& password);
  // Another line of binkd.cfg, such as an `exec` statement.
  void addBinkdLine(const std::string& line);
  // The quild configuration: ADDRESS, OUTBOUND, TICS, INBOUND,
  // INBOUND-NONSECURE and BAD for this node's folders, then `statements`
  // (lines ending in LF); mode 600, as quild-hatch asks of it.
  void writeHatchConfig(const std::string& statements) const;

  // binkd runs as `user` with the group `group` and that user's other groups
  // (as Debian's unit runs it as ftn); the node's folder is given to them.
  void runAs(const std::string& user, const std::string& group);

  // Queues `files` for `peer` (a node of zone 2) in this node's outbound, as
  // a hatch program does: the busy flag made with O_EXCL, each file listed
  // with ^ (deleted once sent) in the flow file, the flag removed.
  void send(const BinkdNode& peer, const std::vector<std::filesystem::path>& files) const;

  // Starts the server (binkd -s) and waits until it listens.
  void start();
  // Ends the server; the destructor does it too.
  void stop();
  // Calls every node with something queued (binkd -p) and waits until it
  // quits, for `limit` at most. True when this poll logged a good session
  // with each of `peers`.
  bool poll(const std::vector<const BinkdNode*>& peers, std::chrono::seconds limit = std::chrono::seconds(20));

  // Calls as poll does, and kills binkd (SIGKILL) as soon as `until` holds,
  // as a session is cut off by a crash or a lost line. True when it held
  // before binkd quit of itself.
  bool pollKilledWhen(const std::function<bool()>& until, std::chrono::seconds limit = std::chrono::seconds(20));

  // Waits until a file `name` lies in `folder`, for `limit` at most (binkd
  // receives into a *.dt file and gives it its name once complete).
  bool waitForFile(const std::filesystem::path& folder, const std::string& name,
                   std::chrono::seconds limit = std::chrono::seconds(20)) const;
  // Waits until the log holds `text`, for `limit` at most.
  bool waitForLog(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(20)) const;

  std::string log() const;

 private:
  void writeBinkdConfig() const;

  std::filesystem::path folder_;
  std::string address_;
  std::string name_;
  int port_;
  std::vector<std::string> lines_;  // node lines and the like, in order
  std::vector<std::string> as_;     // setpriv's words, when binkd runs as another user
  pid_t server_ = -1;
};

// Nodes of binkd on 127.0.0.1, each in a folder under `root` named after
// it. Nothing is installed here: binkd is Debian's.
class BinkdNodes {
 public:
  static constexpr const char* kProgram = "/usr/sbin/binkd";
  static bool available();

  explicit BinkdNodes(const std::filesystem::path& root) : root_(root) {}

  // A node of the address `address` (zone 2, as the outbound's domain line
  // says), in root/`name`.
  BinkdNode& add(const std::string& name, const std::string& address);
  // Each knows the other with the session password `password`, so that what
  // one sends the other lies in its secure inbound.
  static void link(BinkdNode& one, BinkdNode& other, const std::string& password);

 private:
  std::filesystem::path root_;
  std::deque<BinkdNode> nodes_;  // a deque, so that the references handed out stay
};

}  // namespace quild::test
