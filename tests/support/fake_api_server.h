#pragma once
// The base of every connector's fake web API: a loopback server (HTTP, or HTTPS with the
// test authority) with routes that answer JSON, the log of the requests it got, and faults
// injected per path: a status, a connection cut in the middle of the answer, a delay, or a
// body that is not JSON.
#include "tests/support/loopback_http.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace zeltest {

class FakeApiServer {
public:
    struct Fault {
        enum class Kind { None, Status, Cut, Delay, NotJson };
        Kind kind = Kind::None;
        int status = 0;                      // Status
        std::chrono::milliseconds delay{0}; // Delay, before the normal answer
        static Fault StatusCode(int code) { return {Kind::Status, code, {}}; }
        static Fault CutMidway() { return {Kind::Cut, 0, {}}; }
        static Fault DelayBy(std::chrono::milliseconds ms) { return {Kind::Delay, 0, ms}; }
        static Fault NotJsonBody() { return {Kind::NotJson, 0, {}}; }
    };
    // Answers the request: the status (200 unless set) and the JSON body.
    using JsonHandler = std::function<std::string(const httplib::Request &, int &status)>;

    explicit FakeApiServer(LoopbackServer::Mode mode = LoopbackServer::Mode::Http);
    FakeApiServer(const FakeApiServer &) = delete;
    FakeApiServer &operator=(const FakeApiServer &) = delete;

    // Method "*" matches any method; a later route of the same path and method wins.
    void Route(const std::string &method, const std::string &path, JsonHandler handler);
    // A fixed JSON answer.
    void Json(const std::string &method, const std::string &path, const std::string &body, int status = 200);

    // Applies to every later request of that path until cleared; "*" for every path.
    void Inject(const std::string &path, Fault fault);
    void ClearFaults();

    LoopbackServer &Server() { return fServer; }
    QString Url(const QString &path) const { return fServer.Url(path); }
    QString BaseUrl() const { return fServer.BaseUrl(); }
    std::vector<RecordedRequest> Requests() const { return fServer.Requests(); }
    size_t RequestCount(const std::string &path) const { return fServer.RequestCount(path); }
    RecordedRequest LastRequest() const { return fServer.LastRequest(); }

private:
    Fault FaultFor(const std::string &path) const;
    void Answer(const JsonHandler &handler, const httplib::Request &req, httplib::Response &res) const;

    LoopbackServer fServer;
    mutable std::mutex fLock;
    std::map<std::string, Fault> fFaults;
};

} // namespace zeltest
