#pragma once
// Loopback peers for the web tests: an HTTP or HTTPS server on 127.0.0.1 (a free port, its
// own thread) whose routes can be added at any time and which records every request; a
// raw TCP server for the faults a well-behaved server never makes; and a test certificate
// authority made at run time.
#include <httplib.h>

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zeltest {

// A test certificate authority and a server certificate it signed for 127.0.0.1 and
// localhost, plus a self-signed certificate for the same names that it did not sign. The
// PEM files live in a folder of the sandbox, made once per process.
struct TestCertificates {
    std::string CAFile;          // the authority's certificate, to trust
    std::string ServerCertFile;  // signed by the authority
    std::string ServerKeyFile;
    std::string RogueCertFile;   // self-signed, same names
    std::string RogueKeyFile;

    static const TestCertificates &Get();
};

struct RecordedRequest {
    std::string method;
    std::string path;   // without the query
    std::string target; // path and query as sent
    httplib::Headers headers;
    std::string body;

    std::string Header(const std::string &name) const;
    bool HasHeader(const std::string &name) const { return headers.find(name) != headers.end(); }
};

// Destroy the clients first: the server's destructor waits for the connections they keep
// alive (up to 2 s).
class LoopbackServer {
public:
    enum class Mode { Http, Https, HttpsRogue };
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    // Bound to `address`: 127.0.0.1 unless a test needs a server on every interface; the
    // URLs below still name the loopback.
    explicit LoopbackServer(Mode mode = Mode::Http, const std::string &address = "127.0.0.1");
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    // Routes match the exact path; method "*" matches any method. Later routes win.
    void On(const std::string &method, const std::string &path, Handler handler);

    int Port() const { return fPort; }
    QString BaseUrl() const; // "http://127.0.0.1:PORT" or "https://..."
    QString Url(const QString &path) const { return BaseUrl() + path; }
    QString HostPort() const;  // "127.0.0.1:PORT"

    std::vector<RecordedRequest> Requests() const;
    size_t RequestCount(const std::string &path) const;
    RecordedRequest LastRequest() const;
    void ClearRequests();

private:
    void Dispatch(const httplib::Request &request, httplib::Response &response);

    std::unique_ptr<httplib::Server> fServer;
    Mode fMode;
    int fPort = 0;
    std::thread fThread;
    mutable std::mutex fLock;
    // By path, then in the order added: the last one added for a method wins.
    std::unordered_map<std::string, std::vector<std::pair<std::string, Handler>>> fRoutes;
    std::vector<RecordedRequest> fRequests;
};

// Accepts connections on 127.0.0.1 and hands each socket to the handler on a thread of
// its own; the socket is closed when the handler returns.
class RawTcpServer {
public:
    using Handler = std::function<void(int socket, RawTcpServer &server)>;

    explicit RawTcpServer(Handler handler);
    ~RawTcpServer();
    RawTcpServer(const RawTcpServer &) = delete;
    RawTcpServer &operator=(const RawTcpServer &) = delete;

    int Port() const { return fPort; }
    QString Url(const QString &path) const;
    int Connections() const { return fConnections; }

    // Reads up to the end of the request head (and no further); empty after 5 s of silence.
    static std::string ReadRequestHead(int socket);
    static void Send(int socket, const std::string &bytes);
    // Blocks until the server is being destroyed.
    void WaitForStop();

private:
    Handler fHandler;
    int fListen = -1;
    int fPort = 0;
    std::atomic<bool> fStopping{false};
    std::atomic<int> fConnections{0};
    std::mutex fLock;
    std::condition_variable fStopped;
    std::thread fAcceptThread;
    std::vector<std::thread> fWorkers;
};

// A port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();

// Waits until something accepts connections on 127.0.0.1:port.
bool WaitForPort(int port, int timeoutMs);

} // namespace zeltest
