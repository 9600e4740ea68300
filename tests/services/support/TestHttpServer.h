#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the client's tests, with the faults a real
// network shows. It listens on an ephemeral port, serves each connection on its own thread,
// answers one request per connection and joins every thread when destroyed.
//
//   TestHttpServer server;
//   server.serve("/cfg.xml", 200, "<root/>", "text/xml");
//   http.getText(server.url("/cfg.xml"), ...);
//
// Built-in paths: /text /empty /html /malformed /404 /500 /hop (redirect to /text)
// /loop (redirects to itself) /to-file /to-ftp (redirects off the web) /reset (connection
// reset) /silent (never answers) /stall (headers, then nothing) /slow (a byte every 20 ms)
// /truncated (shorter than its Content-Length) /huge (64 MiB) /endless (chunks for ever).
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace glimmer::testing {

class TestHttpServer {
public:
    struct Request {
        std::string method;
        std::string path;   // without the query
        std::string query;
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
    };

    class Connection {
    public:
        // False once the client has gone or the server stops.
        bool send(std::string_view bytes);
        bool respond(int status, std::string_view body, std::string_view contentType = "text/plain",
                     std::string_view extraHeaders = {});
        // Waits until the client closes its end or the server stops.
        void holdOpen();
        // Waits up to ms; false when the server is stopping.
        bool pause(int ms);
        // Close with a TCP reset instead of an orderly close.
        void reset();

    private:
        friend class TestHttpServer;
        Connection(TestHttpServer& s, int fd) : server_(s), fd_(fd) {}
        TestHttpServer& server_;
        int fd_;
        bool resetDone_ = false;
    };

    using Handler = std::function<void(const Request&, Connection&)>;

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    uint16_t port() const { return port_; }
    std::string url(std::string_view pathAndQuery) const;
    // An address on which connections are refused (a bound port that never listens).
    std::string refusedUrl() const;

    void route(const std::string& path, Handler h);
    void serve(const std::string& path, int status, std::string body, std::string contentType = "text/plain");

    std::vector<Request> requests() const;
    std::size_t count(const std::string& path) const;

private:
    void acceptLoop();
    void handle(int fd);
    bool stopping() const;

    int listenFd_ = -1;
    int refusedFd_ = -1;
    uint16_t port_ = 0;
    uint16_t refusedPort_ = 0;
    mutable std::mutex mu_;
    std::condition_variable stopCv_;
    bool stopping_ = false;
    std::map<std::string, Handler> routes_;
    std::vector<Request> requests_;
    std::vector<int> openFds_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

// PNG bytes of a w x h picture whose pixel (x, y) is (x*40, y*40, 200, 255).
std::string makePng(int w, int h);

}  // namespace glimmer::testing
