/*
 * Runs the servers that web tests talk to inside the test process, and makes the certificates they
 * present. In LoopbackServer, httplib's threads pass requests to Dispatch, which records each one
 * and picks its handler under fLock, the lock that On and the request readers also take.
 * RawTcpServer polls its listening socket on one thread and gives each accepted connection a
 * worker; its destructor ends the polling, wakes waiting handlers and joins them. The certificates
 * are generated on the first call of TestCertificates::Get. The last two functions find an unused
 * port and wait for a listener.
 */
#include "tests/support/loopback_http.h"
#include "tests/support/sandbox.h"

#include <botan/auto_rng.h>
#include <botan/ec_group.h>
#include <botan/ecdsa.h>
#include <botan/pkcs8.h>
#include <botan/x509_ca.h>
#include <botan/x509self.h>

#include <QDir>
#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace zeltest {

namespace {

void WriteFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // A failed open leaves the stream in its failed state and the insertion then does nothing, so
    // this one test after the write reports it too.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

TestCertificates MakeCertificates()
{
    const QString folder = SandboxRoot() + "/certificates";
    QDir().mkpath(folder);
    const std::string dir = folder.toStdString();

    Botan::AutoSeeded_RNG rng;
    const Botan::EC_Group group("secp256r1");
    const auto now = std::chrono::system_clock::now();
    const Botan::X509_Time notBefore(now - std::chrono::hours(1));
    const Botan::X509_Time notAfter(now + std::chrono::hours(24 * 30));
    // The same thirty days as notAfter, in seconds (2,592,000): the self-signed certificates take
    // a duration, while sign_request takes a start and an end.
    const uint32_t lifetime = 30u * 24u * 3600u;

    Botan::ECDSA_PrivateKey caKey(rng, group);
    Botan::X509_Cert_Options caOptions("Autorite de test/FR/ZEL/Tests", lifetime);
    caOptions.CA_key();
    const Botan::X509_Certificate caCert = Botan::X509::create_self_signed_cert(caOptions, caKey, "SHA-256", rng);

    // Shared by the signed and the rogue certificate, so that the two carry the same names and
    // usage and a client can tell them apart only by who signed them.
    auto serverOptions = [&] {
        Botan::X509_Cert_Options options("127.0.0.1/FR/ZEL/Tests", lifetime);
        options.dns = "localhost";
        options.ip = "127.0.0.1";
        options.add_ex_constraint("PKIX.ServerAuth");
        return options;
    };
    Botan::ECDSA_PrivateKey serverKey(rng, group);
    const Botan::PKCS10_Request request = Botan::X509::create_cert_req(serverOptions(), serverKey, "SHA-256", rng);
    const Botan::X509_CA ca(caCert, caKey, "SHA-256", rng);
    const Botan::X509_Certificate serverCert = ca.sign_request(request, rng, notBefore, notAfter);

    Botan::ECDSA_PrivateKey rogueKey(rng, group);
    const Botan::X509_Certificate rogueCert =
        Botan::X509::create_self_signed_cert(serverOptions(), rogueKey, "SHA-256", rng);

    TestCertificates files;
    files.CAFile = dir + "/ca.pem";
    files.ServerCertFile = dir + "/server.pem";
    files.ServerKeyFile = dir + "/server.key";
    files.RogueCertFile = dir + "/rogue.pem";
    files.RogueKeyFile = dir + "/rogue.key";
    WriteFile(files.CAFile, caCert.PEM_encode());
    WriteFile(files.ServerCertFile, serverCert.PEM_encode());
    // The key is encoded without a passphrase, because SSLServer is later given nothing but the
    // two file paths.
    WriteFile(files.ServerKeyFile, Botan::PKCS8::PEM_encode(serverKey));
    WriteFile(files.RogueCertFile, rogueCert.PEM_encode());
    WriteFile(files.RogueKeyFile, Botan::PKCS8::PEM_encode(rogueKey));
    return files;
}

// Port 0 lets the kernel choose a free port at bind; getsockname then tells which one.
sockaddr_in LoopbackAddress(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

const TestCertificates &TestCertificates::Get()
{
    // Initialised once even when several threads arrive together. If making the files throws, the
    // next call tries again.
    static const TestCertificates files = MakeCertificates();
    return files;
}

std::string RecordedRequest::Header(const std::string &name) const
{
    // An absent header and an empty one both give an empty text; HasHeader tells them apart. Of a
    // header sent several times, only one value is returned.
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

LoopbackServer::LoopbackServer(Mode mode, const std::string &address) : fMode(mode)
{
    if (mode == Mode::Http) {
        fServer = std::make_unique<httplib::Server>();
    } else {
        const auto &certs = TestCertificates::Get();
        const bool rogue = mode == Mode::HttpsRogue;
        fServer = std::make_unique<httplib::SSLServer>((rogue ? certs.RogueCertFile : certs.ServerCertFile).c_str(),
                                                       (rogue ? certs.RogueKeyFile : certs.ServerKeyFile).c_str());
    }
    // For the HTTPS modes this also catches a certificate or key that could not be loaded.
    if (!fServer->is_valid())
        throw std::runtime_error("loopback server not valid");
    auto dispatch = [this](const httplib::Request &req, httplib::Response &res) { Dispatch(req, res); };
    // One catch-all pattern per method sends the requests to Dispatch, so httplib's own routing
    // table stays fixed while On adds routes to a running server.
    const std::string any = ".*";
    fServer->Get(any, dispatch).Post(any, dispatch).Put(any, dispatch).Patch(any, dispatch).Delete(any, dispatch)
        .Options(any, dispatch);
    fServer->set_keep_alive_timeout(2);
    // As a production server or content-delivery network does: a client keeps its
    // connection for a whole run, and an answer's tail is not held back by Nagle. The
    // library's defaults (a new connection after 5 requests, Nagle on) make the second
    // answer on many connections wait 40 ms for a delayed ACK.
    fServer->set_keep_alive_max_count(1000000);
    fServer->set_tcp_nodelay(true);
    // Binding comes before the thread starts, so that the port is known when the constructor
    // returns, and a failed bind throws while there is no running thread to join.
    fPort = fServer->bind_to_any_port(address);
    if (fPort <= 0)
        throw std::runtime_error("no free loopback port");
    fThread = std::thread([this] { fServer->listen_after_bind(); });
    // stop() is a no-op until the loop runs: the destructor could otherwise wait forever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fServer->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer()
{
    // The loop's thread uses fServer, and the handlers use fLock, fRoutes and fRequests, so it
    // must have ended before the members are destroyed.
    fServer->stop();
    if (fThread.joinable())
        fThread.join();
}

// Adds without replacing: Dispatch searches from the newest route back. The lock allows calls
// while requests are being served.
void LoopbackServer::On(const std::string &method, const std::string &path, Handler handler)
{
    std::lock_guard lock(fLock);
    fRoutes[path].emplace_back(method, std::move(handler));
}

QString LoopbackServer::BaseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(fMode == Mode::Http ? "http" : "https").arg(fPort);
}

QString LoopbackServer::HostPort() const { return QStringLiteral("127.0.0.1:%1").arg(fPort); }

// Returns a copy, which the caller can walk while the server goes on recording.
std::vector<RecordedRequest> LoopbackServer::Requests() const
{
    std::lock_guard lock(fLock);
    return fRequests;
}

// Counts requests of any method, with or without a query, including those answered 404, since
// Dispatch records before it looks for a route.
size_t LoopbackServer::RequestCount(const std::string &path) const
{
    std::lock_guard lock(fLock);
    size_t count = 0;
    for (const auto &r : fRequests)
        count += r.path == path ? 1 : 0;
    return count;
}

RecordedRequest LoopbackServer::LastRequest() const
{
    std::lock_guard lock(fLock);
    return fRequests.empty() ? RecordedRequest{} : fRequests.back();
}

void LoopbackServer::ClearRequests()
{
    std::lock_guard lock(fLock);
    fRequests.clear();
}

void LoopbackServer::Dispatch(const httplib::Request &request, httplib::Response &response)
{
    // The handler is copied out and called after the lock is released: it may then call On or
    // Requests without deadlocking on fLock, and a slow one does not hold up other requests.
    Handler handler;
    {
        std::lock_guard lock(fLock);
        fRequests.push_back({request.method, request.path, request.target, request.headers, request.body});
        // The newest match wins: after On("*", "/a", h1) and On("GET", "/a", h2), a GET runs h2
        // and a POST runs h1. Added in the other order, h1 would answer both.
        if (const auto routes = fRoutes.find(request.path); routes != fRoutes.end())
            for (auto it = routes->second.rbegin(); it != routes->second.rend(); ++it) {
                const auto &[method, h] = *it;
                if (method == "*" || method == request.method) {
                    handler = h;
                    break;
                }
            }
    }
    if (handler)
        handler(request, response);
    else
        response.status = 404;
}

RawTcpServer::RawTcpServer(Handler handler) : fHandler(std::move(handler))
{
    fListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (fListen < 0 || ::bind(fListen, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(fListen, 16) != 0 || ::getsockname(fListen, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("raw server: no socket");
    fPort = ntohs(address.sin_port);
    fAcceptThread = std::thread([this] {
        while (!fStopping) {
            pollfd p{fListen, POLLIN, 0};
            // The 50 ms limit makes the loop look at fStopping again even when no client comes;
            // without it the destructor's join could wait forever.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int s = ::accept4(fListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (s < 0)
                continue;
            ++fConnections;
            std::lock_guard lock(fLock);
            // The worker closes the socket itself, so a handler must leave it open. It must not
            // throw either: an exception leaving a thread ends the process.
            fWorkers.emplace_back([this, s] {
                fHandler(s, *this);
                ::close(s);
            });
        }
    });
}

RawTcpServer::~RawTcpServer()
{
    {
        // Setting the flag under the lock keeps WaitForStop from missing the notification between
        // testing the flag and going to sleep.
        std::lock_guard lock(fLock);
        fStopping = true;
    }
    fStopped.notify_all();
    // The accept thread is joined first because it alone adds to fWorkers. The lock is already
    // released here, since handlers waking in WaitForStop need it to return.
    fAcceptThread.join();
    for (auto &w : fWorkers)
        w.join();
    ::close(fListen);
}

QString RawTcpServer::Url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(fPort).arg(path);
}

// Reads byte by byte so that a body stays in the socket for the handler. The 5 s apply to each
// byte, not to the whole head. A connection closed midway gives an empty text; a head that reaches
// 65536 bytes without its blank line is returned as it stands.
std::string RawTcpServer::ReadRequestHead(int socket)
{
    std::string head;
    char c;
    while (head.size() < 65536) {
        pollfd p{socket, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0 || ::recv(socket, &c, 1, 0) != 1)
            return {};
        head.push_back(c);
        if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0)
            return head;
    }
    return head;
}

void RawTcpServer::Send(int socket, const std::string &bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // A send may take only part of the bytes: if 4 of 10 go, the next round sends 6 from
        // offset 4. MSG_NOSIGNAL turns a client's disconnection into an error return instead of a
        // SIGPIPE that would end the process.
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}

// Lets a handler keep its connection open and silent. Returns at once if stopping has already
// begun.
void RawTcpServer::WaitForStop()
{
    std::unique_lock lock(fLock);
    fStopped.wait(lock, [this] { return fStopping.load(); });
}

// Gives 0 on failure. The socket is closed before returning, so nothing reserves the port and
// another program may take it.
int FreeLoopbackPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    int port = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (s >= 0)
        ::close(s);
    return port;
}

// Each try uses a fresh socket. The successful one is a real connection, closed at once, which the
// server sees: a RawTcpServer counts it in Connections(). With a timeout of 0 no try is made.
bool WaitForPort(int port, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = LoopbackAddress(port);
        const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::close(s);
        if (ok)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace zeltest
