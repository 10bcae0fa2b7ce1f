/*
 * Runs a small HTTP server for tests on one background thread. Start binds the port and launches
 * Serve, which takes connections one at a time and hands each to Handle; Handle gathers one post,
 * applies the failure, hold or lost-answer settings, stores the lines and replies. The test thread
 * steers it through atomics and reads copies of the stored posts under mutex_. Each wait checks
 * both the stop flag and the deadline, so Stop can join the thread without a client's help.
 */
#include "analytics/LoopbackCollector.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

namespace sd::test {
namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// Polls in slices of 20 ms so that a stop or a passed deadline is noticed soon, even on a silent
// socket. A hang-up also counts as readable; the recv in Handle then returns 0 or less and ends
// that connection.
bool WaitReadable(int fd, std::chrono::steady_clock::time_point until,
                  const std::atomic<bool>& stop) {
    while (!stop.load() && std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) > 0)
            return true;
    }
    return false;
}

}  // namespace

int LoopbackCollector::ReservePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back.
    sockaddr_in addr = Loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);  // nothing listens there now: connections are refused
    return ntohs(addr.sin_port);
}

bool LoopbackCollector::Start(int port, std::chrono::seconds lifetime) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    // Handle closes its connections first, so their old sockets can linger in TIME_WAIT; without
    // this option a restart on the same port could fail to bind.
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr = Loopback(port);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listener_, 8) != 0) {
        close(listener_);
        listener_ = -1;
        return false;
    }
    // Cleared before the thread starts, because an earlier Stop leaves it true and Serve would
    // return at once.
    stop_ = false;
    auto until = std::chrono::steady_clock::now() + lifetime;
    thread_ = std::thread([this, until] { Serve(until); });
    return true;
}

// Joins before closing the listener, so the thread does not poll a closed descriptor. Calling it
// twice, or after a failed Start, does nothing more: the thread is not joinable and listener_ is
// -1.
void LoopbackCollector::Stop() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        close(listener_);
    listener_ = -1;
}

std::vector<std::string> LoopbackCollector::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<LoopbackCollector::Batch> LoopbackCollector::Batches() const {
    std::lock_guard lock(mutex_);
    return batches_;
}

// A post that is held blocks this loop, so later clients wait in the listen backlog until it is
// released.
void LoopbackCollector::Serve(std::chrono::steady_clock::time_point until) {
    while (WaitReadable(listener_, until, stop_)) {
        int client = accept(listener_, nullptr, nullptr);
        if (client < 0)
            continue;
        Handle(client, until);
        close(client);
    }
}

void LoopbackCollector::Handle(int client, std::chrono::steady_clock::time_point until) {
    std::string data;
    std::size_t headerEnd = std::string::npos;
    std::size_t bodyLength = 0;
    std::string batchId;
    char buffer[4096];
    // One post per connection: the reply says so, and curl opens a new one next time.
    while (WaitReadable(client, until, stop_)) {
        ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        data.append(buffer, static_cast<std::size_t>(n));
        while (true) {
            // headerEnd stays set between reads while the body is still arriving, so the headers
            // are parsed once.
            if (headerEnd == std::string::npos) {
                headerEnd = data.find("\r\n\r\n");
                if (headerEnd == std::string::npos)
                    break;
                std::string headers = data.substr(0, headerEnd);
                std::transform(headers.begin(), headers.end(), headers.begin(),
                               [](unsigned char c) { return std::tolower(c); });
                std::size_t at = headers.find("content-length:");
                bodyLength = at == std::string::npos ? 0 : std::stoul(headers.substr(at + 15));
                batchId.clear();
                if (std::size_t id = headers.find("x-batch-id:"); id != std::string::npos) {
                    // The name is searched in the lowercased copy but the value is cut from data,
                    // which keeps the id's own case. Lowercasing byte by byte leaves the offsets
                    // equal, and 11 is the length of "x-batch-id:".
                    std::size_t from = data.find_first_not_of(' ', id + 11);
                    batchId = data.substr(from, data.find("\r\n", from) - from);
                }
            }
            // With headers ending at 60 and a body of 20, 60 + 4 + 20 = 84 bytes must be there
            // before the post is taken.
            if (data.size() < headerEnd + 4 + bodyLength)
                break;
            std::string body = data.substr(headerEnd + 4, bodyLength);
            data.erase(0, headerEnd + 4 + bodyLength);
            headerEnd = std::string::npos;
            // Counted before the hold and before storing, so a test can see that a held post
            // arrived; a higher count does not yet mean that its lines are in Lines().
            ++requests_;
            while (hold_.load() && !stop_.load() && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (hold_.load())
                return;  // never answered
            int status = 200;
            if (failNext_.load() > 0) {
                --failNext_;
                status = failStatus_.load();
            } else {
                std::lock_guard lock(mutex_);
                // A post without an id is never a repeat, so two such posts with the same body are
                // both stored.
                const bool repeat = !batchId.empty() &&
                                    std::any_of(batches_.begin(), batches_.end(),
                                                [&](const Batch& b) { return b.id == batchId; });
                if (repeat) {
                    ++repeats_;
                } else {
                    Batch batch{batchId, {}};
                    std::istringstream in(body);
                    for (std::string line; std::getline(in, line);) {
                        if (!line.empty()) {
                            lines_.push_back(line);
                            batch.lines.push_back(line);
                        }
                    }
                    batches_.push_back(std::move(batch));
                }
            }
            if (loseAnswers_.load() > 0) {
                --loseAnswers_;
                return;  // stored, but the sender never hears so
            }
            std::string reply = "HTTP/1.1 " + std::to_string(status) +
                                (status == 200 ? " OK" : " Unavailable") +
                                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            // MSG_NOSIGNAL keeps a client that has already gone from killing the test process with
            // SIGPIPE.
            send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            return;
        }
    }
}

}  // namespace sd::test
