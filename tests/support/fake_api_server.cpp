/*
 * Every JSON route goes through one function, which looks up the fault injected for the path, then
 * sends the fault's answer or runs the route's handler. Faults are read at each request, so a test
 * can inject or clear them while the server runs.
 */
#include "tests/support/fake_api_server.h"

#include <thread>

namespace zeltest {

FakeApiServer::FakeApiServer(LoopbackServer::Mode mode) : fServer(mode) {}

void FakeApiServer::Route(const std::string &method, const std::string &path, JsonHandler handler)
{
    fServer.On(method, path, [this, handler = std::move(handler)](const httplib::Request &req, httplib::Response &res) {
        Answer(handler, req, res);
    });
}

void FakeApiServer::Json(const std::string &method, const std::string &path, const std::string &body, int status)
{
    Route(method, path, [body, status](const httplib::Request &, int &s) {
        s = status;
        return body;
    });
}

void FakeApiServer::Inject(const std::string &path, Fault fault)
{
    std::lock_guard lock(fLock);
    fFaults[path] = fault;
}

void FakeApiServer::ClearFaults()
{
    std::lock_guard lock(fLock);
    fFaults.clear();
}

FakeApiServer::Fault FakeApiServer::FaultFor(const std::string &path) const
{
    std::lock_guard lock(fLock);
    // The exact path wins over "*", so a fault of kind None on one path exempts it from a fault
    // set for all.
    if (auto it = fFaults.find(path); it != fFaults.end())
        return it->second;
    if (auto it = fFaults.find("*"); it != fFaults.end())
        return it->second;
    return {};
}

void FakeApiServer::Answer(const JsonHandler &handler, const httplib::Request &req, httplib::Response &res) const
{
    // A copy, taken with the lock already released, so a delayed answer does not block Inject or
    // other requests.
    const Fault fault = FaultFor(req.path);
    using Kind = Fault::Kind;
    switch (fault.kind) {
    case Kind::Status:
        res.status = fault.status;
        res.set_content(R"({"error":"injected"})", "application/json");
        return;
    case Kind::NotJson:
        // Status and content type both look normal, so only parsing the body reveals the fault.
        res.status = 200;
        res.set_content("<html><body>Service indisponible</body></html>", "application/json");
        return;
    case Kind::Cut: {
        // Half of a declared body, then the connection goes.
        const std::string half = R"({"items":[1,2,)";
        res.status = 200;
        // The declared length is 28 bytes for a 14-byte half. The call at offset 0 writes the
        // half; the next one returns false, which makes httplib drop the connection.
        res.set_content_provider(half.size() * 2, "application/json",
                                 [half](size_t offset, size_t, httplib::DataSink &sink) {
                                     if (offset == 0)
                                         sink.write(half.data(), half.size());
                                     return offset == 0;
                                 });
        return;
    }
    case Kind::Delay:
        std::this_thread::sleep_for(fault.delay);
        break;
    case Kind::None:
        break;
    }
    // The handler gets the status by reference and may leave it at 200.
    int status = 200;
    const std::string body = handler(req, status);
    res.status = status;
    res.set_content(body, "application/json");
}

} // namespace zeltest
