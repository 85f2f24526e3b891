// PulseTestServer: a private PulseAudio server for tests and measurements, with one null sink
// (48 kHz, float) and nothing else: it runs in a fresh directory under /tmp with its own socket,
// so it never meets the desktop's server or another test's. The destructor stops it by its PID
// and removes the directory.
//
//     std::string whyNot;
//     auto server = PulseTestServer::start(whyNot);   // null, with the reason, where none starts
//     setenv("PULSE_SERVER", server->address().c_str(), 1);
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tarn::test {

class PulseTestServer {
 public:
  static constexpr const char* kSink = "tarn_check";
  static constexpr double kSinkRate = 48000.0;

  /// Starts the server and waits (at most 10 s) for its socket. Null when it cannot start:
  /// `whyNot` then says why (not installed, or its own last log line). `logLevel` is the
  /// server's own ("notice"; "debug" logs every underrun and rewind, for measuring).
  static std::unique_ptr<PulseTestServer> start(std::string& whyNot,
                                                const std::string& logLevel = "notice") {
    char pattern[] = "/tmp/tarn-pulse-XXXXXX";
    if (!mkdtemp(pattern)) {
      whyNot = "no temporary directory";
      return nullptr;
    }
    std::unique_ptr<PulseTestServer> server(new PulseTestServer(pattern));
    const std::string dir = server->dir_;
    const std::string socket = dir + "/native";
    std::vector<std::string> arguments = {
        "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
        "--log-target=file:" + dir + "/log", "--log-level=" + logLevel, "--log-time=1",
        "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket,
        "-L", std::string("module-null-sink sink_name=") + kSink + " rate=48000 format=float32le channels=2"};
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
      whyNot = "fork failed";
      return nullptr;
    }
    if (pid == 0) {
      // The server dies with the test, however the test ends, and holds none of its output: a
      // test runner waits for every holder of a test's output to close it.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(1);
      const int nothing = open("/dev/null", O_RDWR);
      if (nothing >= 0) {
        dup2(nothing, STDIN_FILENO);
        dup2(nothing, STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
        if (nothing > STDERR_FILENO) close(nothing);
      }
      setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
      setenv("PULSE_RUNTIME_PATH", dir.c_str(), 1);
      setenv("PULSE_STATE_PATH", dir.c_str(), 1);
      setenv("HOME", dir.c_str(), 1);
      std::vector<char*> argv;
      for (std::string& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      execvp("pulseaudio", argv.data());
      _exit(127);
    }
    server->pid_ = pid;
    server->address_ = "unix:" + socket;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        server->pid_ = -1;
        whyNot = WIFEXITED(status) && WEXITSTATUS(status) == 127
                     ? "pulseaudio is not installed (scripts/setup.sh --tests installs it)"
                     : "pulseaudio stopped at once: " + server->lastLogLine();
        return nullptr;
      }
      struct stat info {};
      if (stat(socket.c_str(), &info) == 0) {
        server->raiseMainThread();
        return server;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    whyNot = "pulseaudio did not open its socket within 10 s: " + server->lastLogLine();
    return nullptr;
  }

  ~PulseTestServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      int status = 0;
      while (waitpid(pid_, &status, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() > deadline) {
          kill(pid_, SIGKILL);
          waitpid(pid_, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  PulseTestServer(const PulseTestServer&) = delete;
  PulseTestServer& operator=(const PulseTestServer&) = delete;

  /// The server's address for PULSE_SERVER ("unix:/tmp/tarn-pulse-.../native").
  const std::string& address() const { return address_; }
  std::string monitor() const { return std::string(kSink) + ".monitor"; }
  /// Stops the whole server for `seconds` (SIGSTOP, then SIGCONT), as an overcommitted machine
  /// stops it now and then: its null sink then plays the time it missed at once, and its
  /// clients underrun. Returns at once when the server is not running.
  void stall(double seconds) const {
    if (pid_ <= 0) return;
    kill(pid_, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    kill(pid_, SIGCONT);
  }
  /// Puts every thread of the server on processor `processor`.
  void pinTo(int processor) const {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task", error)) {
      (void)sched_setaffinity(std::atoi(task.path().filename().c_str()), sizeof one, &one);
    }
  }
  /// The server's log file (removed with the server).
  std::string logPath() const { return dir_ + "/log"; }

 private:
  explicit PulseTestServer(std::string dir) : dir_(std::move(dir)) {}

  /// The server's threads that run at normal priority (its main thread, which carries every
  /// request for data) go to a low real-time priority where that is allowed, as a desktop's
  /// idle server is never starved: on a machine busy with builds a normal thread waits for
  /// hundreds of milliseconds now and then, and no client could do anything about it.
  void raiseMainThread() const {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task", error)) {
      const pid_t thread = std::atoi(task.path().filename().c_str());
      if (sched_getscheduler(thread) != SCHED_OTHER) continue;
      sched_param parameters{};
      parameters.sched_priority = 3;
      (void)sched_setscheduler(thread, SCHED_RR, &parameters);
    }
  }

  std::string lastLogLine() const {
    std::ifstream log(logPath());
    std::string line, last = "(no log)";
    while (std::getline(log, line)) {
      if (!line.empty()) last = line;
    }
    return last;
  }

  std::string dir_;
  std::string address_;
  pid_t pid_ = -1;
};

}  // namespace tarn::test
