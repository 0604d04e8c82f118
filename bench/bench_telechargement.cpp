// Downloads a 200 MB file from a loopback server into a folder with TWebClient (progress
// event on) and with the curl command line (curl -o), alternately, five times each, and
// reports the median throughputs and their ratio (target: at least 0.9).
#include "bench/BenchTiming.h"
#include "web/GlobalWeb.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <httplib.h>
#include <thread>

namespace {

constexpr size_t kTaille = size_t(200) << 20;
constexpr int kTours = 5;

using benchtiming::Median;
using benchtiming::Seconds;

void BM_TelechargementContreCurl(benchmark::State &state)
{
    std::string payload(kTaille, '\0');
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = char((i * 2654435761u) >> 13);
    httplib::Server server;
    server.Get("/gros.bin", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content_provider(payload.size(), "application/octet-stream",
                                 [&](size_t offset, size_t length, httplib::DataSink &sink) {
                                     sink.write(payload.data() + offset, std::min<size_t>(length, 1 << 20));
                                     return true;
                                 });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const QString url = QStringLiteral("http://127.0.0.1:%1/gros.bin").arg(port);
    QTemporaryDir folder;

    std::vector<double> ours, curl;
    for (auto _ : state) {
        for (int round = 0; round < kTours; ++round) {
            const QString mine = folder.filePath("client.bin"), theirs = folder.filePath("curl.bin");
            qint64 seen = 0;
            ours.push_back(Seconds([&] {
                TWebClient client;
                client.SetOnReceiveData([&](TWebClient &, qint64, qint64 read, bool &) { seen = read; });
                if (!client.TelechargerFichier(url, mine) || seen != qint64(kTaille))
                    state.SkipWithError("download failed");
            }));
            curl.push_back(Seconds([&] {
                if (QProcess::execute("curl", {"-s", "-o", theirs, url}) != 0)
                    state.SkipWithError("curl failed");
            }));
            if (QFile(mine).size() != qint64(kTaille) || QFile(theirs).size() != qint64(kTaille))
                state.SkipWithError("wrong size");
            QFile::remove(mine);
            QFile::remove(theirs);
        }
    }
    server.stop();
    listener.join();

    const double mb = double(kTaille) / (1 << 20);
    const double oursRate = mb / Median(ours), curlRate = mb / Median(curl);
    state.counters["client_MBps"] = oursRate;
    state.counters["curl_MBps"] = curlRate;
    state.counters["ratio"] = oursRate / curlRate;
    std::printf("TWebClient %.0f MB/s, curl %.0f MB/s, ratio %.2f (target >= 0.9)\n", oursRate, curlRate,
                oursRate / curlRate);
}

BENCHMARK(BM_TelechargementContreCurl)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv) { return benchtiming::ExecuterAvecQt(argc, argv); }
