/*
 * Runs an HTTP server inside the test process, with routes that answer normally or misbehave on
 * purpose. The constructor binds the sockets, fills the route table and then starts the acceptor
 * thread, which hands each accepted socket to a worker. The worker parses one request, logs it,
 * copies the matching handler and runs it on a Connection that writes straight to the socket. One
 * mutex guards the routes, the request log, the open descriptors and the stop flag, and it must
 * not be held while a handler runs. Waits are cut into short polls or woken by shutdown, so
 * destruction need not wait for a client.
 */
#include "services/support/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace glimmer::testing {

namespace {

// Binding to port 0 lets the kernel pick a free port, which getsockname then reads back in network
// byte order. The socket is bound but does not listen: the constructor calls listen on one such
// socket and leaves the other as it is, so connections to that one are refused.
int boundSocket(uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("bind");
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// A status outside the list still gets a well-formed status line: 503 goes out as "HTTP/1.1 503
// Status".
const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

// Returns false when the client closes, a read fails, the head grows too long or 5 seconds pass
// without data. The request is then neither logged nor answered.
bool readRequest(int fd, TestHttpServer::Request& req) {
    std::string buf;
    char chunk[4096];
    size_t headEnd = std::string::npos;
    while ((headEnd = buf.find("\r\n\r\n")) == std::string::npos) {
        // Checked before each read, so the buffer can pass the limit by at most one chunk of 4096
        // bytes.
        if (buf.size() > 65536) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return false;
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buf.append(chunk, static_cast<size_t>(n));
    }
    std::istringstream head(buf.substr(0, headEnd));
    std::string line;
    std::getline(head, line);
    std::istringstream first(line);
    std::string target;
    // The version is left unread, and so is the trailing carriage return that getline keeps on
    // this line.
    first >> req.method >> target;
    auto q = target.find('?');
    // "/a?x=1" gives path "/a" and query "x=1". Without a question mark q is npos, and substr then
    // takes the whole target.
    req.path = target.substr(0, q);
    if (q != std::string::npos) req.query = target.substr(q + 1);
    while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto c = line.find(':');
        if (c == std::string::npos) continue;
        std::string name = line.substr(0, c);
        // Lower-case keys let the lookup of "content-length" below succeed however the client
        // spelled it.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
        std::string value = line.substr(c + 1);
        value.erase(0, value.find_first_not_of(' '));
        // A repeated header keeps its last value.
        req.headers[name] = value;
    }
    // The last read of the head may already have brought some of the body, so the loop below
    // fetches only what is still owed. Without a Content-Length nothing more is awaited.
    req.body = buf.substr(headEnd + 4);
    size_t want = 0;
    if (auto it = req.headers.find("content-length"); it != req.headers.end()) want = std::stoul(it->second);
    while (req.body.size() < want) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return false;
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        req.body.append(chunk, static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

// The socket may take only part of the bytes, so the view shrinks by what was sent until it is
// empty. The 50 ms poll lets a worker with a client that reads nothing look at the stop flag
// again.
bool TestHttpServer::Connection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        if (server_.stopping()) return false;
        pollfd p{fd_, POLLOUT, 0};
        int r = ::poll(&p, 1, 50);
        if (r < 0) return false;
        if (r == 0) continue;
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; a SIGPIPE would
        // end the test process.
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool TestHttpServer::Connection::respond(int status, std::string_view body, std::string_view contentType,
                                         std::string_view extraHeaders) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
    head += "Content-Type: " + std::string(contentType) + "\r\n";
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    // Extra headers are pasted in as they are, so each one must end with its own "\r\n".
    head += std::string(extraHeaders);
    head += "Connection: close\r\n\r\n";
    return send(head) && send(body);
}

// Bytes that arrive are read and dropped. Left in the socket, they would make every poll return at
// once and would hide the client's close behind them.
void TestHttpServer::Connection::holdOpen() {
    char c[256];
    while (!server_.stopping()) {
        pollfd p{fd_, POLLIN, 0};
        int r = ::poll(&p, 1, 50);
        if (r < 0) return;
        if (r > 0 && ::recv(fd_, c, sizeof c, 0) <= 0) return;
    }
}

bool TestHttpServer::Connection::pause(int ms) {
    std::unique_lock lock(server_.mu_);
    // The wait yields the predicate's value, so a stop gives false at once and a full wait gives
    // true.
    return !server_.stopCv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return server_.stopping_; });
}

void TestHttpServer::Connection::reset() {
    // Linger switched on with a time of zero makes the later close send a reset and discard unsent
    // data. Nothing is sent here; handle() closes the socket after the handler returns.
    linger l{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    resetDone_ = true;
}

// The routes are filled in before the acceptor starts, so the first connection already finds them.
TestHttpServer::TestHttpServer() {
    listenFd_ = boundSocket(port_);
    if (::listen(listenFd_, 64) != 0) throw std::runtime_error("listen");
    refusedFd_ = boundSocket(refusedPort_);

    serve("/text", 200, "hello, glimmer");
    serve("/empty", 200, "");
    serve("/html", 200,
          "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Sign in</title></head>"
          "<body><p>Please sign in<br><input type=text></body></html>",
          "text/html");
    serve("/malformed", 200, "<root><banner_config><banner image=\"a.png\"></banner_config>", "text/xml");
    serve("/404", 404, "<html>not here</html>", "text/html");
    serve("/500", 500, "oops");
    auto redirect = [](const std::string& to) {
        return [to](const Request&, Connection& c) { c.respond(302, "", "text/plain", "Location: " + to + "\r\n"); };
    };
    route("/hop", redirect("/text"));
    route("/loop", redirect("/loop"));
    route("/to-file", redirect("file:///etc/passwd"));
    route("/to-ftp", redirect("ftp://127.0.0.1/x"));
    route("/reset", [](const Request&, Connection& c) { c.reset(); });
    route("/silent", [](const Request&, Connection& c) { c.holdOpen(); });
    // Promises 100 bytes, sends 3 and keeps the connection open, so the client can end it only by
    // its own timeout or cancel.
    route("/stall", [](const Request&, Connection& c) {
        if (c.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc")) c.holdOpen();
    });
    // 1000 bytes at 20 ms each take at least 20 seconds unless one side gives up first.
    route("/slow", [](const Request&, Connection& c) {
        if (!c.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n")) return;
        for (int i = 0; i < 1000; ++i)
            if (!c.send("x") || !c.pause(20)) return;
    });
    route("/truncated", [](const Request&, Connection& c) {
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\nonly a little");
    });
    route("/huge", [](const Request&, Connection& c) {
        // 64 << 20 is 67108864 bytes, sent as 1024 blocks of 64 KiB.
        const size_t total = 64u << 20;
        if (!c.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(total) + "\r\n\r\n")) return;
        std::string block(64 * 1024, 'h');
        for (size_t sent = 0; sent < total; sent += block.size())
            if (!c.send(block)) return;
    });
    route("/endless", [](const Request&, Connection& c) {
        if (!c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
        // Chunk sizes are written in hex: 4000 announces 0x4000, or 16384, bytes. The zero-sized
        // chunk that would end the body is never sent.
        std::string chunk = "4000\r\n" + std::string(0x4000, 'e') + "\r\n";
        while (c.send(chunk)) {}
    });

    acceptor_ = std::thread([this] { acceptLoop(); });
}

// The order matters: set the flag, wake the workers, join the acceptor, then join the workers. The
// mutex is released before the joins because the threads need it to finish.
TestHttpServer::~TestHttpServer() {
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
        // Shutdown wakes workers blocked on their sockets but leaves the descriptors open; each
        // worker closes its own.
        for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
    }
    stopCv_.notify_all();
    if (acceptor_.joinable()) acceptor_.join();
    // The acceptor has stopped: no worker is added any more.
    for (auto& w : workers_) w.join();
    ::close(listenFd_);
    ::close(refusedFd_);
}

bool TestHttpServer::stopping() const {
    std::lock_guard lock(mu_);
    return stopping_;
}

std::string TestHttpServer::url(std::string_view pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(pathAndQuery);
}

std::string TestHttpServer::refusedUrl() const {
    return "http://127.0.0.1:" + std::to_string(refusedPort_) + "/text";
}

// Replaces an earlier handler for the same path. It may be called while the server runs; a request
// already being handled keeps its own copy.
void TestHttpServer::route(const std::string& path, Handler h) {
    std::lock_guard lock(mu_);
    routes_[path] = std::move(h);
}

void TestHttpServer::serve(const std::string& path, int status, std::string body, std::string contentType) {
    route(path, [status, body = std::move(body), contentType = std::move(contentType)](const Request& r,
                                                                                       Connection& c) {
        c.respond(status, r.method == "HEAD" ? std::string_view{} : std::string_view{body}, contentType);
    });
}

std::vector<TestHttpServer::Request> TestHttpServer::requests() const {
    std::lock_guard lock(mu_);
    return requests_;
}

std::size_t TestHttpServer::count(const std::string& path) const {
    std::lock_guard lock(mu_);
    return static_cast<size_t>(
        std::count_if(requests_.begin(), requests_.end(), [&](const Request& r) { return r.path == path; }));
}

void TestHttpServer::acceptLoop() {
    while (!stopping()) {
        pollfd p{listenFd_, POLLIN, 0};
        // The timeout brings the loop back to the stop flag even when nobody connects.
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mu_);
        // Tested again under the lock: a socket added after the destructor's shutdown pass would
        // miss it, and its worker could hold up the join.
        if (stopping_) {
            ::close(fd);
            break;
        }
        openFds_.push_back(fd);
        workers_.emplace_back([this, fd] { handle(fd); });
    }
}

void TestHttpServer::handle(int fd) {
    Request req;
    Connection conn(*this, fd);
    if (readRequest(fd, req)) {
        Handler h;
        {
            std::lock_guard lock(mu_);
            // Logged before the handler runs, so a test that has seen the reply also finds the
            // request in requests() and count().
            requests_.push_back(req);
            // The handler is copied out and called without the lock, because send() and pause()
            // lock the same mutex.
            if (auto it = routes_.find(req.path); it != routes_.end()) h = it->second;
        }
        if (h)
            h(req, conn);
        else
            conn.respond(404, "no route");
    }
    // An orderly end is sent first here. After reset() this is skipped, since the client would
    // otherwise see a normal end before the reset.
    if (!conn.resetDone_) ::shutdown(fd, SHUT_WR);
    std::lock_guard lock(mu_);
    // The descriptor leaves the list and is closed under one lock, so the destructor cannot shut
    // down a number the system has since given to something else.
    std::erase(openFds_, fd);
    ::close(fd);
}

std::string makePng(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are pitch bytes apart, which may be more than w * 4.
            auto* px = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            // The cast keeps the low 8 bits, so x = 7 gives 280 - 256 = 24.
            px[0] = static_cast<uint8_t>(x * 40);
            px[1] = static_cast<uint8_t>(y * 40);
            px[2] = 200;
            px[3] = 255;
        }
    // The picture takes a detour through a file, and the process id in its name keeps test
    // programs running side by side apart.
    auto path = std::filesystem::temp_directory_path() /
                ("glimmer-test-" + std::to_string(::getpid()) + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png");
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

}  // namespace glimmer::testing
