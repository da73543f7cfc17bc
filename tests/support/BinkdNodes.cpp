/*
 * Runs real binkd processes on the loopback address for tests, as a lasting server or as a client
 * that calls out and quits. Each start writes binkd.cfg afresh from the node's fields and
 * collected lines, so links and extra lines must be added before it. Processes are then watched by
 * repeated checks of their exit, their log or the files that appear. The log grows over several
 * runs, so start and poll note its size first and judge only what comes after.
 */
#include "support/BinkdNodes.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/TempTree.h"

extern char** environ;

namespace quild::test {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr auto kStep = std::chrono::milliseconds(10);

// A loopback port that nothing listened on a moment ago.
int freePort() {
  // The port in the address stays 0, which lets the system pick one; getsockname then tells which.
  // The socket is closed again so that binkd can listen there.
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const bool bound = socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  if (socket >= 0) ::close(socket);
  if (!bound) throw std::runtime_error("no free loopback port");
  return ntohs(address.sin_port);
}

// The condition can be called many times, so it must bear repeating.
bool waitUntil(const std::function<bool()>& done, Clock::duration limit) {
  for (const auto end = Clock::now() + limit; Clock::now() < end; std::this_thread::sleep_for(kStep)) {
    if (done()) return true;
  }
  // One last look, for a condition that came true during the final sleep or a limit that was
  // already over.
  return done();
}

// Collects the process if it has ended.
bool ended(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; }

// Asks the process to end, then makes it, and collects it.
void stopProcess(pid_t pid) {
  ::kill(pid, SIGTERM);
  // A process that ends in time has been collected by ended() already, so no further waitpid is
  // due.
  if (waitUntil([pid] { return ended(pid); }, std::chrono::seconds(5))) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// Starts binkd with `option` and the configuration in `folder`, in that
// folder, its console output appended to console.out beside it; through
// `as` (setpriv's words) when there are any; in a process group of its own,
// with the sessions it forks.
pid_t startBinkd(const fs::path& folder, const std::string& option, const std::vector<std::string>& as) {
  const std::string console = (folder / "console.out").string();
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, console.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // Group 0 makes the child the leader of a new group whose number is its own pid. pollKilledWhen
  // relies on this when it signals -pid.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  ::posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<std::string> words = as;
  for (const std::string& word : {std::string(BinkdNodes::kProgram), option, (folder / "binkd.cfg").string()}) {
    words.push_back(word);
  }
  // The pointers reach into the strings of words, so they are taken only once that vector is
  // complete: a later push_back could move the strings.
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // The path is used as it stands, without a search through PATH, so the first word has to be a
  // full path. Errors come back as the return value, and are thrown only after the spawn objects
  // are destroyed.
  const int failed = ::posix_spawn(&pid, words.front().c_str(), &actions, &attributes, argv.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + words.front());
  return pid;
}

void giveTo(const fs::path& path, const std::string& user, const std::string& group) {
  const passwd* owner = ::getpwnam(user.c_str());
  const struct group* members = ::getgrnam(group.c_str());
  // lchown changes a symbolic link itself, not what it points to. An unknown user or group throws
  // as a failed change does.
  if (!owner || !members || ::lchown(path.c_str(), owner->pw_uid, members->gr_gid) != 0) {
    throw std::runtime_error("cannot give " + path.string() + " to " + user + ":" + group);
  }
}

// The name of a node's flow files in the outbound of its zone: net and node
// in four hex digits each.
std::string flowName(const std::string& address) {
  // For 2:100/20 the net is 100 (hex 64) and the node 20 (hex 14), giving "00640014". The zone
  // does not enter the name.
  const auto colon = address.find(':');
  const auto slash = address.find('/');
  char name[9];
  std::snprintf(name, sizeof name, "%04x%04x", std::stoi(address.substr(colon + 1, slash - colon - 1)),
                std::stoi(address.substr(slash + 1)));
  return name;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

BinkdNode::BinkdNode(const fs::path& folder, std::string address, std::string name, int port)
    : folder_(folder), address_(std::move(address)), name_(std::move(name)), port_(port) {
  // This makes the node's own folder as well, and folders that already exist are no error.
  for (const fs::path& sub : {outbound(), inbound(), nonsecureInbound(), badFolder(), ticFolder()}) {
    fs::create_directories(sub);
  }
}

BinkdNode::~BinkdNode() { stop(); }

// The line is only kept here; it reaches binkd.cfg at the next start or poll.
void BinkdNode::know(const BinkdNode& peer, const std::string& password) {
  lines_.push_back("node " + peer.address() + "@fidonet 127.0.0.1:" + std::to_string(peer.port()) + " " + password);
}

void BinkdNode::addBinkdLine(const std::string& line) { lines_.push_back(line); }

void BinkdNode::writeHatchConfig(const std::string& statements) const {
  const fs::path path = hatchConfig();
  {
    std::ofstream config(path, std::ios::binary | std::ios::trunc);
    config << "ADDRESS " << address_ << "\nOUTBOUND " << outbound().string() << "\nTICS " << ticFolder().string()
           << "\nINBOUND " << inbound().string() << "\nINBOUND-NONSECURE " << nonsecureInbound().string() << "\nBAD "
           << badFolder().string() << "\n"
           << statements;
    if (!config) throw std::runtime_error("cannot write " + path.string());
  }
  // Replaces the whole mode, so group and others lose all access. The block above has closed the
  // file by then.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

void BinkdNode::writeBinkdConfig() const {
  const std::string at = folder_.string();
  const fs::path path = folder_ / "binkd.cfg";
  std::ofstream config(path, std::ios::binary | std::ios::trunc);
  config << "domain fidonet " << at << "/outb 2\n"
         << "address " << address_ << "@fidonet\n"
         << "sysname \"" << name_ << "\"\n"
         << "sysop \"Sysop\"\nlocation \"Loopback\"\nnodeinfo 115200,TCP,BINKP\n"
         << "log " << at << "/binkd.log\nloglevel 4\nconlog 4\n"
         << "listen 127.0.0.1:" << port_ << "\n"
         << "inbound " << at << "/in\ninbound-nonsecure " << at << "/in-unsec\n";
  for (const std::string& line : lines_) config << line << "\n";
  if (!config) throw std::runtime_error("cannot write " + path.string());
}

void BinkdNode::send(const BinkdNode& peer, const std::vector<fs::path>& files) const {
  const std::string name = flowName(peer.address());
  const fs::path busy = outbound() / (name + ".bsy");
  // O_EXCL makes this fail when the flag already exists, so a flow file that another program holds
  // is left alone and send throws.
  const int flag = ::open(busy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (flag < 0) throw std::runtime_error("cannot make " + busy.string());
  ::close(flag);
  {
    // Opened for appending, so files queued earlier for the same peer stay listed.
    std::ofstream flow(outbound() / (name + ".flo"), std::ios::binary | std::ios::app);
    for (const fs::path& file : files) flow << '^' << file.string() << "\r\n";
    if (!flow) throw std::runtime_error("cannot write " + name + ".flo");
  }
  // The flag goes only after the block above has closed the flow file, so that it covers the whole
  // write.
  fs::remove(busy);
}

void BinkdNode::runAs(const std::string& user, const std::string& group) {
  // Only what exists at this moment changes hands. The iterator does not yield the folder itself,
  // which is why it is given separately.
  for (const auto& entry : fs::recursive_directory_iterator(folder_)) giveTo(entry.path(), user, group);
  giveTo(folder_, user, group);
  // setpriv replaces itself with binkd, so the pid that startBinkd returns is still the one to
  // wait for and signal.
  as_ = {"/usr/bin/setpriv", "--reuid=" + user, "--regid=" + group, "--init-groups"};
}

void BinkdNode::start() {
  writeBinkdConfig();
  // A node started again finds the last run's line in its log: only what
  // this start adds counts.
  const std::size_t before = log().size();
  server_ = startBinkd(folder_, "-s", as_);
  const std::string listening = "listen on 127.0.0.1:" + std::to_string(port_);
  bool died = false;
  const bool ready = waitUntil(
      [&] {
        died = ended(server_);
        const std::string now = log();
        // The size check comes first because substr throws when its start lies past the end of the
        // string.
        return died || (now.size() > before && contains(now.substr(before), listening));
      },
      std::chrono::seconds(10));
  // The wait also ends as true when binkd died, so both flags are needed.
  if (!ready || died) {
    // The process has been collected, so its pid must not be signalled again. After a mere timeout
    // server_ keeps the pid, and the destructor ends the process.
    if (died) server_ = -1;
    throw std::runtime_error(address_ + "'s binkd does not listen:\n" + log() + readFile(folder_ / "console.out"));
  }
}

void BinkdNode::stop() {
  // Besides making a second stop harmless, this keeps -1 away from kill, where it would mean every
  // process that may be signalled.
  if (server_ <= 0) return;
  stopProcess(server_);
  server_ = -1;
}

bool BinkdNode::poll(const std::vector<const BinkdNode*>& peers, std::chrono::seconds limit) {
  writeBinkdConfig();
  const std::size_t before = log().size();
  const pid_t client = startBinkd(folder_, "-p", as_);
  if (!waitUntil([client] { return ended(client); }, limit)) {
    stopProcess(client);
    return false;
  }
  // binkd -p ends with status 0 whether its calls went well or not: only
  // its log tells.
  const std::string said = log().substr(before);
  // With no peers this is true, so the result then says only that binkd quit in time.
  return std::all_of(peers.begin(), peers.end(), [&](const BinkdNode* peer) {
    // The words around the address pin it at both ends, so 2:100/2 is not found in a line about
    // 2:100/20.
    return contains(said, "done (to " + peer->address() + "@fidonet, OK");
  });
}

bool BinkdNode::pollKilledWhen(const std::function<bool()>& until, std::chrono::seconds limit) {
  writeBinkdConfig();
  const pid_t client = startBinkd(folder_, "-p", as_);
  bool quit = false;
  const bool held = waitUntil(
      [&] {
        // Once the client has been collected it is not waited for again. Its exit is looked at
        // before until(), so if both come true in the same check the run counts as having quit.
        quit = quit || ended(client);
        return quit || until();
      },
      limit);
  if (!quit) {
    ::kill(-client, SIGKILL);  // the session it forked too
    ::waitpid(client, nullptr, 0);
  }
  // held alone is also true when binkd quit of itself; a timeout leaves it false, though the group
  // is killed then too.
  return held && !quit;
}

bool BinkdNode::waitForFile(const fs::path& folder, const std::string& name, std::chrono::seconds limit) const {
  return waitUntil([&] { return fs::exists(folder / name); }, limit);
}

bool BinkdNode::waitForLog(const std::string& text, std::chrono::seconds limit) const {
  // The whole log is searched, so a line from an earlier run satisfies this at once.
  return waitUntil([&] { return contains(log(), text); }, limit);
}

std::string BinkdNode::log() const { return readFile(folder_ / "binkd.log"); }

bool BinkdNodes::available() { return ::access(kProgram, X_OK) == 0; }

BinkdNode& BinkdNodes::add(const std::string& name, const std::string& address) {
  int port = freePort();
  // freePort keeps nothing reserved, so it may name a port already given to a node that has not
  // started yet.
  while (std::any_of(nodes_.begin(), nodes_.end(), [port](const BinkdNode& node) { return node.port() == port; })) {
    port = freePort();
  }
  // Nodes can be neither copied nor moved, so each is built in place.
  return nodes_.emplace_back(root_ / name, address, name, port);
}

// Call this before either node starts, since a running server's configuration is not rewritten
// here.
void BinkdNodes::link(BinkdNode& one, BinkdNode& other, const std::string& password) {
  one.know(other, password);
  other.know(one, password);
}

}  // namespace quild::test
