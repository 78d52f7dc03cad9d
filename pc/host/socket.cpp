/*
 * Turns socket addresses into ByteStreams that are driven by polling: a connection moves forward
 * when its owner calls state, read, write or wait. An address is first resolved to a list of
 * targets, and SocketStream works through them, queues outgoing bytes and sends what the kernel
 * will take. Two wrappers sit on top and hold back bytes written before there is a peer: one makes
 * a new SocketStream after each failed try, the other gets its stream from a SocketListener. The
 * listener owns its descriptor and, for a local socket, the file at its path.
 */
#include "pc/host/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace pc {

// The one extra byte is the closing NUL. With the 108-byte sun_path of Linux the longest path is
// 107 characters, and resolve refuses one of 108.
static_assert(socket_path_most + 1 == sizeof(sockaddr_un::sun_path), "a local socket's path as the host takes it");

namespace {

// A peer that takes nothing while this much waits to go is not reading:
// the stream fails rather than holding ever more.
constexpr std::size_t most_pending = 1 << 20;

// Taken from the steady clock, so setting the host's time of day neither shortens nor stretches a
// retry deadline.
std::int64_t host_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string errno_text(int e) { return std::strerror(e); }

// One address ready for connect or bind. sockaddr_storage has room for each family used here, and
// len tells the kernel how much of it counts.
struct Target {
    sockaddr_storage addr{};
    socklen_t len = 0;
};

// Every address a socket address stands for, in the resolver's order.
bool resolve(const SocketAddress& a, bool passive, std::vector<Target>& out, std::string& why) {
    // On success out holds at least one target, which SocketListener::open relies on when it takes
    // the front one. On failure why is set.
    out.clear();
    if (!a.path.empty()) {
        sockaddr_un un{};
        if (a.path.size() >= sizeof un.sun_path) {
            why = "the socket path is longer than " + std::to_string(sizeof un.sun_path - 1) + " characters";
            return false;
        }
        un.sun_family = AF_UNIX;
        // The size check above leaves room for the NUL, which the + 1 copies along.
        std::memcpy(un.sun_path, a.path.c_str(), a.path.size() + 1);
        Target t;
        std::memcpy(&t.addr, &un, sizeof un);
        t.len = sizeof un;
        out.push_back(t);
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port is already a number, so AI_NUMERICSERV spares a look-up of service names.
    hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
    addrinfo* found = nullptr;
    std::string port = std::to_string(a.port);
    int rc = getaddrinfo(a.host.c_str(), port.c_str(), &hints, &found);
    if (rc != 0) {
        why = "cannot find " + a.host + " (" + gai_strerror(rc) + ")";
        return false;
    }
    for (addrinfo* i = found; i; i = i->ai_next) {
        if (i->ai_addrlen > sizeof(sockaddr_storage)) continue;
        Target t;
        std::memcpy(&t.addr, i->ai_addr, i->ai_addrlen);
        t.len = i->ai_addrlen;
        out.push_back(t);
    }
    freeaddrinfo(found);
    if (out.empty()) {
        why = "cannot find " + a.host;
        return false;
    }
    return true;
}

std::string peer_text(const sockaddr_storage& s) {
    char host[INET6_ADDRSTRLEN] = "?";
    if (s.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(s);
        inet_ntop(AF_INET, &in.sin_addr, host, sizeof host);
        return std::string(host) + ":" + std::to_string(ntohs(in.sin_port));
    }
    if (s.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(s);
        inet_ntop(AF_INET6, &in6.sin6_addr, host, sizeof host);
        return "[" + std::string(host) + "]:" + std::to_string(ntohs(in6.sin6_port));
    }
    return "a local peer";
}

// Does nothing for a local socket, which has no TCP options.
void tune(int fd, int family) {
    if (family == AF_INET || family == AF_INET6) {
        // A byte on a line is worth sending at once, not when more come.
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
}

// One connection, with a queue for bytes the kernel has not taken yet. It owns fd_, which is -1
// once the stream has ended. Reading and writing end separately: write_error_ stops writes while
// reads go on, and error_ is set when the whole stream ends.
class SocketStream final : public ByteStream {
  public:
    // An accepted connection.
    SocketStream(int fd, std::string where) : fd_(fd), where_(std::move(where)), state_(State::open) {}
    // A connection to make, to each of the targets in turn until one takes it.
    SocketStream(std::vector<Target> targets, std::string where)
        : where_(std::move(where)), state_(State::connecting), targets_(std::move(targets)) {
        // May already settle the stream: a connect that succeeds at once leaves it open, and
        // running out of targets leaves it refused or failed.
        next_target();
    }
    ~SocketStream() override { close_fd(); }

    std::string where() const override { return where_; }
    std::string error() const override { return error_.empty() ? write_error_ : error_; }

    State state() override {
        // A timeout of 0 only looks, so asking for the state moves the connection along without
        // blocking.
        if (state_ == State::connecting) progress_connect(0);
        if (state_ == State::open && sent_ < out_.size() && write_error_.empty()) flush();
        return state_;
    }

    std::size_t read(std::uint8_t* dst, std::size_t n) override {
        // Asking recv for 0 bytes would return 0, which below means that the peer has closed, so n
        // == 0 leaves early.
        if (state() != State::open || n == 0) return 0;
        ssize_t got = recv(fd_, dst, n, MSG_DONTWAIT);
        if (got > 0) return std::size_t(got);
        if (got == 0) {
            // recv gives 0 once the peer has finished sending and everything before that has been
            // read.
            end(State::closed, "closed the connection");
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            end(State::failed, errno_text(errno));
        }
        return 0;
    }

    bool write(const std::uint8_t* src, std::size_t n) override {
        // Uses state_ as it stands and does not poll the connection. Bytes written while
        // connecting wait in out_ until flush runs on opening.
        if ((state_ != State::open && state_ != State::connecting) || !write_error_.empty()) return false;
        out_.append(reinterpret_cast<const char*>(src), n);
        // Counts only unsent bytes, this write's included: with 1,000,000 waiting, 48,576 more
        // just fit under 1 << 20 and one further byte ends writing.
        if (out_.size() - sent_ > most_pending) {
            stop_writing("takes no bytes");
            return false;
        }
        if (state_ == State::open) flush();
        return write_error_.empty() && (state_ == State::open || state_ == State::connecting);
    }

    bool wait(int ms) override {
        if (state_ == State::connecting) return progress_connect(ms);
        if (state_ != State::open) return true;
        // POLLOUT is asked for only while bytes wait to go. A socket with room is writable nearly
        // all the time, so asking always would make wait return at once and its callers spin.
        pollfd p{fd_, short(POLLIN | (sent_ < out_.size() && write_error_.empty() ? POLLOUT : 0)), 0};
        int rc = poll(&p, 1, std::max(ms, 0));
        if (rc > 0 && (p.revents & POLLOUT)) flush();
        return rc > 0;
    }

    void close() override {
        close_fd();
        // A stream that has already ended keeps its state and its reason.
        if (state_ == State::open || state_ == State::connecting) {
            state_ = State::closed;
            error_ = "closed here";
        }
    }

  private:
    void close_fd() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // A peer that takes no more bytes may still have sent some: they are
    // read to the end before the stream counts as ended.
    void stop_writing(std::string why) {
        // Dropping the queue also keeps state and wait from trying to flush again.
        write_error_ = std::move(why);
        out_.clear();
        sent_ = 0;
    }

    void end(State s, std::string why) {
        close_fd();
        state_ = s;
        error_ = std::move(why);
    }

    // Starts a connection to the next target; none left ends the stream as
    // the last one did.
    void next_target() {
        close_fd();
        // tried_ moves on before the attempt, so a target is used once, and a later call from
        // progress_connect goes on with the one after it.
        while (tried_ < targets_.size()) {
            const Target& t = targets_[tried_++];
            int fd = socket(t.addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) {
                last_errno_ = errno;
                continue;
            }
            // Set before connecting, so it already holds for the first bytes flushed.
            tune(fd, t.addr.ss_family);
            if (connect(fd, reinterpret_cast<const sockaddr*>(&t.addr), t.len) == 0) {
                fd_ = fd;
                state_ = State::open;
                flush();
                return;
            }
            if (errno == EINPROGRESS || errno == EAGAIN) {
                fd_ = fd;
                return;
            }
            // Saved before the descriptor is closed, since close may change errno.
            last_errno_ = errno;
            ::close(fd);
        }
        // ENOENT is a local socket whose path does not exist yet. Like a refused port it means
        // nobody listens there, so both count as refused.
        if (last_errno_ == ECONNREFUSED || last_errno_ == ENOENT) end(State::refused, "refused the connection");
        else end(State::failed, errno_text(last_errno_));
    }

    // Waits up to ms for the connection in progress; true when it settled.
    bool progress_connect(int ms) {
        pollfd p{fd_, POLLOUT, 0};
        int rc = poll(&p, 1, std::max(ms, 0));
        if (rc <= 0) return false;
        int err = 0;
        socklen_t len = sizeof err;
        // Writable only means that the attempt is over; SO_ERROR tells whether it worked.
        if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        if (err == 0) {
            state_ = State::open;
            flush();
            return true;
        }
        last_errno_ = err;
        // May start on another target and leave the stream connecting, so callers read state_ to
        // learn the outcome.
        next_target();
        return true;
    }

    void flush() {
        while (sent_ < out_.size()) {
            // MSG_NOSIGNAL turns a write to a vanished peer into an error here. Without it SIGPIPE
            // would by default end the whole process.
            ssize_t n = send(fd_, out_.data() + sent_, out_.size() - sent_, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent_ += std::size_t(n);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
            stop_writing(n < 0 ? errno_text(errno) : "takes no bytes");
            return;
        }
        if (sent_ == out_.size()) {
            out_.clear();
            sent_ = 0;
        } else if (sent_ > 65536) {
            // Erasing moves the rest of the string down, so it waits until over 64 KiB has gone:
            // with 70,000 of 100,000 bytes sent, 30,000 move to the front and sent_ restarts at 0.
            out_.erase(0, sent_);
            sent_ = 0;
        }
    }

    int fd_ = -1;
    std::string where_;
    State state_;
    std::string error_, write_error_;
    std::string out_;
    std::size_t sent_ = 0;
    std::vector<Target> targets_;
    std::size_t tried_ = 0;
    // Holds the reason of the latest failed target, which decides between refused and failed when
    // none is left.
    int last_errno_ = ECONNREFUSED;
};

// A stream that could not even start (an address that does not resolve).
class FailedStream final : public ByteStream {
  public:
    FailedStream(std::string where, std::string why) : where_(std::move(where)), why_(std::move(why)) {}
    std::string where() const override { return where_; }
    State state() override { return State::failed; }
    std::string error() const override { return why_; }
    std::size_t read(std::uint8_t*, std::size_t) override { return 0; }
    bool write(const std::uint8_t*, std::size_t) override { return false; }
    bool wait(int) override { return true; }
    void close() override {}

  private:
    std::string where_, why_;
};

// Hides failed tries behind the connecting state until the deadline. inner_ is the current try and
// is never null, as start, run by the constructor, always sets it.
class RetryingStream final : public ByteStream {
  public:
    RetryingStream(SocketAddress to, int for_ms, int every_ms)
        : to_(std::move(to)), deadline_(host_ms() + for_ms), every_(std::max(every_ms, 1)) {
        start();
    }
    std::string where() const override { return to_.text(); }
    std::string error() const override { return closed_ ? "closed here" : inner_->error(); }

    State state() override {
        if (closed_) return State::closed;
        State s = inner_->state();
        // With every_ at 200, a try started at 0 and refused at 5 shows as connecting until a call
        // at 200 or later starts the next. Past the deadline the last try's state shows through. A
        // peer that closed is not tried again.
        if ((s == State::refused || s == State::failed) && host_ms() < deadline_) {
            if (host_ms() >= next_try_) start();
            return State::connecting;
        }
        if (s == State::open && !early_.empty()) {
            // What was written before a try got through goes first.
            std::string held = std::move(early_);
            early_.clear();
            inner_->write(reinterpret_cast<const std::uint8_t*>(held.data()), held.size());
            s = inner_->state();
        }
        return s;
    }
    std::size_t read(std::uint8_t* dst, std::size_t n) override {
        return state() == State::open ? inner_->read(dst, n) : 0;
    }
    bool write(const std::uint8_t* src, std::size_t n) override {
        // Calling state first sends the held bytes if the connection has just opened, so they stay
        // ahead of these.
        State s = state();
        if (s == State::open) return inner_->write(src, n);
        if (s != State::connecting) return false;
        early_.append(reinterpret_cast<const char*>(src), n);
        return true;
    }
    bool wait(int ms) override {
        State s = inner_->state();
        if (s != State::refused && s != State::failed) return inner_->wait(ms);
        // Sleeps no longer than the caller allows and no later than the next try: 50 ms asked with
        // 120 left sleeps 50.
        std::int64_t pause = std::min<std::int64_t>(ms, std::max<std::int64_t>(next_try_ - host_ms(), 0));
        if (pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        return state() != State::connecting || host_ms() >= next_try_;
    }
    void close() override {
        closed_ = true;
        inner_->close();
    }

  private:
    void start() {
        next_try_ = host_ms() + every_;
        std::vector<Target> targets;
        std::string why;
        // The name is looked up anew for each try, so one that does not resolve yet can do so
        // later.
        if (resolve(to_, false, targets, why)) inner_ = std::make_unique<SocketStream>(std::move(targets), to_.text());
        else inner_ = std::make_unique<FailedStream>(to_.text(), why);
    }

    SocketAddress to_;
    std::int64_t deadline_, next_try_ = 0;
    int every_;
    std::unique_ptr<ByteStream> inner_;
    std::string early_;
    bool closed_ = false;
};

// Goes from listening to a single peer's stream. Once inner_ is set, calls pass through to it.
// Until then state and wait are what accept a peer; read and write do not.
class AcceptOneStream final : public ByteStream {
  public:
    explicit AcceptOneStream(const SocketAddress& at) : where_(at.text()) {
        if (!listener_.open(at, why_)) failed_ = true;
    }
    std::string where() const override { return inner_ ? inner_->where() : where_; }
    std::string error() const override { return inner_ ? inner_->error() : why_; }
    State state() override {
        if (inner_) return inner_->state();
        if (failed_) return State::failed;
        if (closed_) return State::closed;
        take();
        return inner_ ? inner_->state() : State::connecting;
    }
    std::size_t read(std::uint8_t* dst, std::size_t n) override { return inner_ ? inner_->read(dst, n) : 0; }
    bool write(const std::uint8_t* src, std::size_t n) override {
        if (inner_) return inner_->write(src, n);
        if (failed_ || closed_) return false;
        // Held until take hands it to the peer in one piece, ahead of later writes.
        early_.append(reinterpret_cast<const char*>(src), n);
        return true;
    }
    bool wait(int ms) override {
        if (inner_) return inner_->wait(ms);
        if (failed_ || closed_) return true;
        if (!listener_.wait(ms)) return false;
        take();
        return true;
    }
    void close() override {
        if (inner_) inner_->close();
        listener_.close();
        closed_ = true;
        why_ = "closed here";
    }

  private:
    void take() {
        inner_ = listener_.accept();
        if (!inner_) return;
        // Closing the listener also removes a local socket's path, while the accepted connection
        // lives on.
        listener_.close();
        if (!early_.empty()) {
            inner_->write(reinterpret_cast<const std::uint8_t*>(early_.data()), early_.size());
            early_.clear();
        }
    }

    std::string where_, why_;
    SocketListener listener_;
    std::unique_ptr<ByteStream> inner_;
    std::string early_;
    bool failed_ = false, closed_ = false;
};

}  // namespace

std::unique_ptr<ByteStream> socket_connect(const SocketAddress& to) {
    std::vector<Target> targets;
    std::string why;
    // A failed look-up comes back as a stream in the failed state, so callers get a stream in
    // either case.
    if (!resolve(to, false, targets, why)) return std::make_unique<FailedStream>(to.text(), why);
    return std::make_unique<SocketStream>(std::move(targets), to.text());
}

std::unique_ptr<ByteStream> socket_connect_retrying(const SocketAddress& to, int for_ms, int every_ms) {
    return std::make_unique<RetryingStream>(to, for_ms, every_ms);
}

std::unique_ptr<ByteStream> socket_accept_one(const SocketAddress& at) { return std::make_unique<AcceptOneStream>(at); }

bool SocketListener::open(const SocketAddress& where, std::string& why) {
    // Must come before at changes, because close removes the file at the old at.path.
    close();
    at = where;
    std::vector<Target> targets;
    if (!resolve(at, true, targets, why)) return false;
    const Target& t = targets.front();
    if (!at.path.empty()) {
        // A socket left by a run that ended is taken over; a live one, or
        // anything that is not a socket, is not ours to replace.
        struct stat st{};
        // lstat does not follow links, so a symbolic link at the path counts as something other
        // than a socket and is left alone.
        if (lstat(at.path.c_str(), &st) == 0) {
            if (!S_ISSOCK(st.st_mode)) {
                why = at.path + " is there and is not a socket";
                return false;
            }
            int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            // A connection that succeeds proves a listener is there; the file alone does not, as
            // it outlasts the process that made it.
            bool live = probe >= 0 && connect(probe, reinterpret_cast<const sockaddr*>(&t.addr), t.len) == 0;
            if (probe >= 0) ::close(probe);
            if (live) {
                why = "another run listens at " + at.path;
                return false;
            }
            // bind fails on a path that exists, so the stale file has to go first.
            unlink(at.path.c_str());
        }
    }
    int s = socket(t.addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) {
        why = errno_text(errno);
        return false;
    }
    int one = 1;
    // Lets a TCP port be bound again while connections of an earlier run still linger in
    // TIME_WAIT.
    if (at.path.empty()) setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(s, reinterpret_cast<const sockaddr*>(&t.addr), t.len) != 0 || ::listen(s, 8) != 0) {
        why = errno_text(errno);
        ::close(s);
        return false;
    }
    fd = s;
    // Set only after bind and listen succeed, so a failed open never leads close to remove a file
    // that belongs to another run.
    made_path = !at.path.empty();
    return true;
}

std::unique_ptr<ByteStream> SocketListener::accept() {
    if (fd < 0) return nullptr;
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    int s = accept4(fd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (s < 0) return nullptr;
    tune(s, peer.ss_family);
    // A local peer usually has no name of its own, so the listener's path stands for it.
    return std::make_unique<SocketStream>(s, at.path.empty() ? peer_text(peer) : at.path);
}

bool SocketListener::wait(int ms) {
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, std::max(ms, 0)) > 0;
}

// May be called repeatedly, as open, the destructor and owners do: fd and made_path are reset, so
// a second call does nothing.
void SocketListener::close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (made_path) unlink(at.path.c_str());
    made_path = false;
}

}  // namespace pc
