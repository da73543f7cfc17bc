#include "support/BinkdPair.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/TempTree.h"

extern char** environ;

namespace quild::test {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStep = std::chrono::milliseconds(10);

// Two loopback ports that nothing listened on a moment ago, different ones.
std::array<int, 2> freePorts() {
  std::array<int, 2> sockets{-1, -1};
  std::array<int, 2> ports{};
  bool bound = true;
  for (std::size_t i = 0; i < sockets.size() && bound; ++i) {
    sockets[i] = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bound = sockets[i] >= 0 && ::bind(sockets[i], reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(sockets[i], reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ports[i] = ntohs(address.sin_port);
  }
  for (const int socket : sockets) {
    if (socket >= 0) ::close(socket);
  }
  if (!bound) throw std::runtime_error("no free loopback port");
  return ports;
}

void writeConfig(const std::filesystem::path& folder, const char* address, const char* name, int port, const char* peer,
                 int peerPort) {
  for (const char* sub : {"outb", "in", "in-unsec"}) std::filesystem::create_directories(folder / sub);
  const std::string at = folder.string();
  std::ofstream config(folder / "binkd.cfg");
  config << "domain fidonet " << at << "/outb 2\n"
         << "address " << address << "@fidonet\n"
         << "sysname \"" << name << "\"\n"
         << "sysop \"Sysop\"\nlocation \"Loopback\"\nnodeinfo 115200,TCP,BINKP\n"
         << "log " << at << "/binkd.log\nloglevel 4\nconlog 4\n"
         << "listen 127.0.0.1:" << port << "\n"
         << "inbound " << at << "/in\ninbound-nonsecure " << at << "/in-unsec\n"
         << "node " << peer << "@fidonet 127.0.0.1:" << peerPort << " TestPw\n";
  if (!config) throw std::runtime_error("cannot write " + at + "/binkd.cfg");
}

// Starts binkd with `options` and the configuration in `folder`, there, its
// console output in console.out beside it; through `as` (setpriv's words)
// when there are any.
pid_t startBinkd(const std::filesystem::path& folder, const std::string& options,
                 const std::vector<std::string>& as = {}) {
  const std::string console = (folder / "console.out").string();
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, console.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<std::string> words = as;
  for (const std::string& word : {std::string(BinkdPair::kProgram), options, (folder / "binkd.cfg").string()}) {
    words.push_back(word);
  }
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, words.front().c_str(), &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start binkd");
  return pid;
}

// Waits until `done` holds, for `limit` at most.
bool waitUntil(const std::function<bool()>& done, Clock::duration limit) {
  for (const auto end = Clock::now() + limit; Clock::now() < end; std::this_thread::sleep_for(kStep)) {
    if (done()) return true;
  }
  return done();
}

// Collects the process if it has ended.
bool ended(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; }

// Asks the process to end, then makes it, and collects it.
void stop(pid_t pid) {
  ::kill(pid, SIGTERM);
  if (waitUntil([pid] { return ended(pid); }, std::chrono::seconds(5))) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

bool logged(const std::string& log, const std::string& text) { return log.find(text) != std::string::npos; }

void giveTo(const std::filesystem::path& path, const std::string& user, const std::string& group) {
  const passwd* owner = ::getpwnam(user.c_str());
  const struct group* members = ::getgrnam(group.c_str());
  if (!owner || !members || ::lchown(path.c_str(), owner->pw_uid, members->gr_gid) != 0) {
    throw std::runtime_error("cannot give " + path.string() + " to " + user + ":" + group);
  }
}

}  // namespace

bool BinkdPair::available() { return ::access(kProgram, X_OK) == 0; }

BinkdPair::BinkdPair(const std::filesystem::path& root) : ours_(root / "ours"), downlink_(root / "downlink") {
  const auto [ourPort, downlinkPort] = freePorts();
  downlinkPort_ = downlinkPort;
  writeConfig(ours_, kOurAddress, "Our node", ourPort, kDownlinkAddress, downlinkPort);
  writeConfig(downlink_, kDownlinkAddress, "Downlink", downlinkPort, kOurAddress, ourPort);
}

BinkdPair::~BinkdPair() { stopDownlink(); }

void BinkdPair::runOursAs(const std::string& user, const std::string& group) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ours_)) {
    giveTo(entry.path(), user, group);
  }
  giveTo(ours_, user, group);
  oursAs_ = {"/usr/bin/setpriv", "--reuid=" + user, "--regid=" + group, "--init-groups"};
}

void BinkdPair::startDownlink() {
  server_ = startBinkd(downlink_, "-s");
  const std::string listening = "listen on 127.0.0.1:" + std::to_string(downlinkPort_);
  bool died = false;
  const bool ready = waitUntil(
      [&] {
        died = ended(server_);
        return died || logged(downlinkLog(), listening);
      },
      std::chrono::seconds(10));
  if (!ready || died) {
    if (died) server_ = -1;
    throw std::runtime_error("the downlink's binkd does not listen:\n" + downlinkLog() +
                             readFile(downlink_ / "console.out"));
  }
}

bool BinkdPair::poll(std::chrono::seconds limit) {
  const pid_t client = startBinkd(ours_, "-p", oursAs_);
  if (!waitUntil([client] { return ended(client); }, limit)) {
    stop(client);
    return false;
  }
  const std::string sent = std::string("done (to ") + kDownlinkAddress + "@fidonet, OK";
  const std::string received = std::string("done (from ") + kOurAddress + "@fidonet, OK";
  return logged(ourLog(), sent) && waitUntil([&] { return logged(downlinkLog(), received); }, std::chrono::seconds(5));
}

void BinkdPair::stopDownlink() {
  if (server_ <= 0) return;
  stop(server_);
  server_ = -1;
}

std::string BinkdPair::ourLog() const { return readFile(ours_ / "binkd.log"); }
std::string BinkdPair::downlinkLog() const { return readFile(downlink_ / "binkd.log"); }

}  // namespace quild::test
