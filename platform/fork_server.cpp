#include "platform/fork_server.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/signal_defaults.h"

extern char** environ;

namespace platform {

namespace {

// A request: this head, with the descriptors (the working directory first, then those its flags
// name, in the order of the flags), then the arguments and the environment entries, each ended
// by a NUL.
constexpr std::uint32_t request_mark = 0x51445352;  // "QDSR"
enum RequestFlag : std::uint32_t {
  new_session = 1,
  own_group = 2,
  controlling_terminal = 4,
  with_input = 8,
  with_output = 16,
  with_errors = 32,
  with_foreground = 64,
};
struct RequestHead {
  std::uint32_t mark = request_mark;
  std::uint32_t flags = 0;
  std::uint32_t argument_count = 0;
  std::uint32_t environment_count = 0;
  std::uint32_t text_bytes = 0;
};
constexpr int most_descriptors = 5;
constexpr std::uint32_t most_text_bytes = 64u << 20;

// The server's answers: `started` with the new process's id (and a descriptor for it when the
// host has them), `refused` with the fork's error, `ended` with the status. The client answers
// `ended` with one byte, and only then is the process reaped.
enum class ReplyKind : std::int32_t { started = 1, refused = 2, ended = 3 };
struct Reply {
  ReplyKind kind = ReplyKind::started;
  std::int32_t value = 0;
};

// Every byte, never raising SIGPIPE when the other side has gone.
bool send_all(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool send_with_descriptors(int socket, const void* bytes, std::size_t size, const int* fds, int fd_count) {
  iovec part{const_cast<void*>(bytes), size};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * most_descriptors)] = {};
  if (fd_count > 0) {
    message.msg_control = control;
    message.msg_controllen = CMSG_SPACE(sizeof(int) * static_cast<std::size_t>(fd_count));
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int) * static_cast<std::size_t>(fd_count));
    std::memcpy(CMSG_DATA(header), fds, sizeof(int) * static_cast<std::size_t>(fd_count));
  }
  ssize_t sent;
  do {
    sent = sendmsg(socket, &message, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) return false;
  // The descriptors went with the first byte; the rest is plain data.
  auto rest = std::string_view(static_cast<const char*>(bytes), size).substr(static_cast<std::size_t>(sent));
  return send_all(socket, rest);
}

// Reads exactly `size` bytes; false at the end of the stream or an error.
bool read_exactly(int socket, void* bytes, std::size_t size) {
  auto* at = static_cast<char*>(bytes);
  while (size > 0) {
    ssize_t got = read(socket, at, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// Reads `size` bytes whose first ones may carry descriptors, which are put in `fds` (close on
// exec). False at the end of the stream or an error.
bool receive_with_descriptors(int socket, void* bytes, std::size_t size, std::vector<UniqueFd>& fds) {
  iovec part{bytes, size};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * most_descriptors)] = {};
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got;
  do {
    got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return false;
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
    std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < count; ++i) {
      int fd;
      std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
      fds.emplace_back(fd);
    }
  }
  if (got == 0 || (message.msg_flags & MSG_CTRUNC) != 0) return false;
  return read_exactly(socket, static_cast<char*>(bytes) + got, size - static_cast<std::size_t>(got));
}

int status_of(const siginfo_t& info) {
  return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

// --- The server -------------------------------------------------------------------------------

struct Request {
  RequestHead head;
  std::vector<UniqueFd> fds;
  std::vector<std::string> strings;  // the arguments, then the environment entries
};

bool receive_request(Request& request) {
  if (!receive_with_descriptors(STDIN_FILENO, &request.head, sizeof request.head, request.fds)) return false;
  const RequestHead& head = request.head;
  int named = 1;
  for (std::uint32_t flag : {with_input, with_output, with_errors, with_foreground})
    if ((head.flags & flag) != 0) ++named;
  if (head.mark != request_mark || head.argument_count == 0 || head.text_bytes > most_text_bytes ||
      static_cast<int>(request.fds.size()) != named)
    return false;
  std::string text(head.text_bytes, '\0');
  if (!read_exactly(STDIN_FILENO, text.data(), text.size())) return false;
  std::string_view rest = text;
  while (!rest.empty()) {
    std::size_t end = rest.find('\0');
    if (end == std::string_view::npos) return false;
    request.strings.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  return request.strings.size() == std::size_t{head.argument_count} + head.environment_count;
}

// A served start's arguments and environment, with the vectors that point into them: made once in
// the started process and never freed, as an exec's are.
struct StartedStrings {
  std::vector<std::string> strings;
  std::vector<char*> vectors;
};
StartedStrings* started_strings = nullptr;

// The descriptor as the standard one, or /dev/null for -1.
void place(int fd, int standard, int null_flags) {
  if (fd < 0) {
    int nothing = open("/dev/null", null_flags);
    if (nothing >= 0 && nothing != standard) {
      dup2(nothing, standard);
      close(nothing);
    }
    return;
  }
  dup2(fd, standard);
}

// In the new process, with every signal held since the fork: made what an exec of the program
// would have made of it, then handed its arguments: the session, group and terminal as asked; the
// three standard descriptors; the working directory; no other descriptor; the environment; then
// every signal let through (their dispositions are the server's defaults).
void become_started_program(Request& request, int& argc, char**& argv) {
  const std::uint32_t flags = request.head.flags;
  std::size_t next = 0;
  const int directory = request.fds[next++].get();
  auto named = [&](std::uint32_t flag) { return (flags & flag) != 0 ? request.fds[next++].get() : -1; };
  const int input = named(with_input);
  const int output = named(with_output);
  const int errors = named(with_errors);
  const int foreground = named(with_foreground);
  if ((flags & new_session) != 0) setsid();
  if ((flags & own_group) != 0) setpgid(0, 0);
  if ((flags & controlling_terminal) != 0 && input >= 0) ioctl(input, TIOCSCTTY, 0);
  if (foreground >= 0) {
    // Allowed although the group is not yet the foreground job, since SIGTTOU is held.
    pid_t group = getpid();
    ioctl(foreground, TIOCSPGRP, &group);
  }
  place(input, STDIN_FILENO, O_RDONLY);
  place(output, STDOUT_FILENO, O_WRONLY);
  place(errors, STDERR_FILENO, O_WRONLY);
  if (fchdir(directory) != 0) _exit(127);
  // The request's descriptors (and the server's socket, which was standard input) are closed
  // with the rest: none of them is owned here any more.
  for (UniqueFd& fd : request.fds) fd.release();
  if (syscall(SYS_close_range, 3, ~0U, 0) != 0) {
    for (int fd = 3; fd < 4096; ++fd) close(fd);
  }

  // The strings live as long as the process, as an exec's would.
  started_strings = new StartedStrings{std::move(request.strings), {}};
  std::vector<char*>& vectors = started_strings->vectors;
  vectors.reserve(started_strings->strings.size() + 2);
  for (std::string& text : started_strings->strings) vectors.push_back(text.data());
  const std::size_t argument_count = request.head.argument_count;
  vectors.insert(vectors.begin() + static_cast<std::ptrdiff_t>(argument_count), nullptr);
  vectors.push_back(nullptr);
  argc = static_cast<int>(argument_count);
  argv = vectors.data();
  environ = vectors.data() + argument_count + 1;

  unsigned long none = 0;
  syscall(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, sizeof none);
}

// Waits for the started process's end without reaping it: a stop (Ctrl-Z on its terminal,
// SIGSTOP) is taken and its group continued, since nothing else would ever continue it.
int wait_for_end(pid_t pid) {
  while (true) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WSTOPPED | WNOWAIT) != 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    if (info.si_code != CLD_STOPPED && info.si_code != CLD_TRAPPED) return status_of(info);
    siginfo_t taken{};
    waitid(P_PID, static_cast<id_t>(pid), &taken, WSTOPPED | WNOHANG);
    if (kill(-pid, SIGCONT) != 0) kill(pid, SIGCONT);
  }
}

bool send_reply(ReplyKind kind, std::int32_t value, int fd = -1) {
  Reply reply{kind, value};
  return send_with_descriptors(STDIN_FILENO, &reply, sizeof reply, &fd, fd >= 0 ? 1 : 0);
}

}  // namespace

void serve_starts_when_asked(int& argc, char**& argv) {
  if (argc != 2 || std::strcmp(argv[1], serve_starts_argument) != 0) return;
  int type = 0;
  socklen_t length = sizeof type;
  if (getsockopt(STDIN_FILENO, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) return;

  // Once, here: each process forked from the server starts with them as an exec would leave them.
  reset_signal_dispositions();
  // Each start works where its request says; the server itself holds no folder of the run's.
  if (chdir("/") != 0) _exit(0);
  // A start waits for a byte here before it does anything: the byte comes once its client has
  // been told that it started. A server that goes before that (killed from outside) leaves the
  // pipe's end to the start, which then ends at once, and the client, told nothing, starts the
  // program itself: the program runs once, never twice.
  int go[2];
  if (pipe2(go, O_CLOEXEC) != 0) _exit(0);
  unsigned long every_signal = ~0UL;
  while (true) {
    Request request;
    if (!receive_request(request)) _exit(0);
    // Every signal is held across the fork: the new process lets them through once it is placed.
    unsigned long before = 0;
    syscall(SYS_rt_sigprocmask, SIG_SETMASK, &every_signal, &before, sizeof every_signal);
    pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      char byte = 0;
      ssize_t got;
      do got = read(go[0], &byte, 1);
      while (got < 0 && errno == EINTR);
      if (got != 1) _exit(0);
      become_started_program(request, argc, argv);
      return;
    }
    int fork_error = errno;
    syscall(SYS_rt_sigprocmask, SIG_SETMASK, &before, nullptr, sizeof before);
    request.fds.clear();
    if (pid < 0) {
      if (!send_reply(ReplyKind::refused, fork_error)) _exit(0);
      continue;
    }
    UniqueFd pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    // A start whose client has gone is not let go: it ends with the server.
    if (!send_reply(ReplyKind::started, pid, pidfd.get()) || write(go[1], "", 1) != 1) _exit(0);
    pidfd.reset();
    int status = wait_for_end(pid);
    char taken = 0;
    bool client_there = send_reply(ReplyKind::ended, status) && read_exactly(STDIN_FILENO, &taken, 1);
    waitpid(pid, nullptr, 0);
    if (!client_there) _exit(0);
  }
}

// --- The client -------------------------------------------------------------------------------

ForkServer::ForkServer(pid_t server, UniqueFd socket)
    : server_(server), socket_(std::move(socket)), owner_(getpid()) {}

ForkServer::~ForkServer() {
  // In a forked copy of our process the server is not ours to end: only our copy of its
  // socket is closed.
  if (owner_ != getpid()) return;
  lose_server();
}

bool ForkServer::usable() const { return socket_ && owner_ == getpid(); }

void ForkServer::lose_server() {
  if (!socket_) return;
  socket_.reset();
  // Idle, it ends at the end of its socket; it is ended outright all the same, so that this
  // never waits on it.
  kill(server_, SIGKILL);
  while (waitpid(server_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

pid_t ForkServer::start(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment, const ServedSetup& setup) {
  if (!usable() || arguments.empty()) {
    errno = EPIPE;
    return -1;
  }
  UniqueFd directory(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!directory) {
    errno = EPIPE;  // this start cannot be handed over: it is left to an exec
    return -1;
  }
  RequestHead head;
  int fds[most_descriptors] = {directory.get()};
  int fd_count = 1;
  auto name = [&](int fd, RequestFlag flag) {
    if (fd < 0) return;
    head.flags |= flag;
    fds[fd_count++] = fd;
  };
  name(setup.input, with_input);
  name(setup.output, with_output);
  name(setup.errors, with_errors);
  name(setup.foreground_of, with_foreground);
  if (setup.new_session) head.flags |= new_session;
  if (setup.own_group) head.flags |= own_group;
  if (setup.input_is_controlling_terminal) head.flags |= controlling_terminal;

  // The head and the strings go in one message, so that the server wakes once for them.
  std::string message(sizeof head, '\0');
  for (const std::string& argument : arguments) message.append(argument).push_back('\0');
  for (const std::string& entry : environment) message.append(entry).push_back('\0');
  head.argument_count = static_cast<std::uint32_t>(arguments.size());
  head.environment_count = static_cast<std::uint32_t>(environment.size());
  head.text_bytes = static_cast<std::uint32_t>(message.size() - sizeof head);
  std::memcpy(message.data(), &head, sizeof head);

  Reply reply;
  std::vector<UniqueFd> received;
  if (!send_with_descriptors(socket_.get(), message.data(), message.size(), fds, fd_count) ||
      !receive_with_descriptors(socket_.get(), &reply, sizeof reply, received)) {
    lose_server();
    errno = EPIPE;
    return -1;
  }
  if (reply.kind == ReplyKind::refused) {
    errno = reply.value;
    return -1;
  }
  started_ = reply.value;
  started_pidfd_ = received.empty() ? UniqueFd() : std::move(received.front());
  return started_;
}

int ForkServer::end_descriptor() const { return socket_ ? socket_.get() : started_pidfd_.get(); }

bool ForkServer::take_end(int& status, bool wait) {
  if (started_ < 0) {
    status = 0;
    return true;
  }
  if (!wait) {
    pollfd ready{end_descriptor(), POLLIN, 0};
    if (ready.fd >= 0 && poll(&ready, 1, 0) <= 0) return false;
  }
  if (socket_) {
    Reply reply;
    if (read_exactly(socket_.get(), &reply, sizeof reply) && reply.kind == ReplyKind::ended) {
      status = reply.value;
      char taken = 1;
      if (!send_all(socket_.get(), std::string_view(&taken, 1))) lose_server();
      started_ = -1;
      started_pidfd_.reset();
      return true;
    }
    lose_server();
  }
  // The server went while the process ran: its end is told by its own descriptor, and its
  // status went with the server.
  if (started_pidfd_) {
    pollfd ended{started_pidfd_.get(), POLLIN, 0};
    while (poll(&ended, 1, wait ? -1 : 0) < 0 && errno == EINTR) {
    }
    if ((ended.revents & POLLIN) == 0) return false;
  }
  status = 0;
  started_ = -1;
  started_pidfd_.reset();
  return true;
}

}  // namespace platform
