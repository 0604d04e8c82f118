// Downloads a 1 GiB file from a loopback server into a folder, taking turns in a rotating
// order over several rounds, each on a settled disk (sync, not timed): TWebClient (progress
// event on), the curl command (curl -o), libcurl easy with the transport's buffer writing
// to a file, and the installer's way (the body summed as it arrives, renamed into place).
// Prints the median throughputs and the ratios of TWebClient against curl (target: at
// least 1.0) and against libcurl easy (target: at least 0.95), and the peak memory of this
// process, which serves the file too (target: under 64 MiB).
#include "bench/BenchProcess.h"
#include "bench/BenchTiming.h"
#include "platform/os/Files.h"
#include "web/GlobalWeb.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <curl/curl.h>
#include <fcntl.h>
#include <httplib.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// An exact multiple of kMotif: 1024 copies of the pattern make up the file.
constexpr qint64 kTaille = qint64(1) << 30;
constexpr size_t kMotif = size_t(1) << 20;
// As many rounds as there are sides, so the rotation puts each side once in each position.
constexpr int kTours = 4;
// The transport's receive buffer (platform/net).
constexpr long kTampon = 256L * 1024L;

using benchtiming::Median;
using benchtiming::Seconds;

// The highest resident size so far, in KiB on Linux. It never goes down, and RUSAGE_SELF leaves
// out child processes, so the curl command's memory is not counted.
long PicKo()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Write callback for libcurl; user points to the descriptor. Returning anything other than the
// number of bytes received makes libcurl abort the transfer, so a failed write surfaces as a
// failed curl_easy_perform().
size_t EcrireFd(char *data, size_t size, size_t count, void *user)
{
    const int fd = *static_cast<int *>(user);
    const size_t n = size * count;
    for (size_t done = 0; done < n;) {
        // write() may take only part of the block, so the loop goes on from where it stopped.
        const ssize_t w = ::write(fd, data + done, n - done);
        if (w <= 0)
            return 0;
        done += size_t(w);
    }
    return n;
}

// libcurl easy alone, with the transport's buffer: the floor of what TWebClient stands on.
bool LibcurlEasy(const QString &url, const QString &chemin)
{
    const int fd = ::open(QFile::encodeName(chemin).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    CURL *curl = curl_easy_init();
    const QByteArray u = url.toUtf8();
    // libcurl keeps only the address of this variable, which must therefore live until the
    // transfer is over.
    int sortie = fd;
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kTampon);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &EcrireFd);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sortie);
    long code = 0;
    // The status is checked as well because curl_easy_perform() also reports success for an HTTP
    // error page. The && order reads the status only after a completed transfer.
    const bool ok = curl_easy_perform(curl) == CURLE_OK &&
                    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK && code == 200;
    curl_easy_cleanup(curl);
    ::close(fd);
    return ok;
}

// The installer's download: into a file beside its place, summed as the bytes arrive.
class TFluxArrivee : public rtl::TStream {
public:
    // Keeps a reference and owns nothing: the arriving file must outlive the stream.
    explicit TFluxArrivee(os::TArrivingFile &f) : fFichier(f) {}
    std::int64_t Read(void *, std::int64_t) override { return 0; }
    // All or nothing: n when the file took the block, 0 when it did not.
    std::int64_t Write(const void *b, std::int64_t n) override
    {
        return fFichier.Write(static_cast<const char *>(b), qsizetype(n)) ? n : 0;
    }
    // Ignores the requested position and answers the file's size; bytes only ever arrive in order.
    std::int64_t Seek(std::int64_t, rtl::TSeekOrigin) override { return fFichier.Size(); }
    void SetSize(std::int64_t) override {}

private:
    os::TArrivingFile &fFichier;
};

// Serves the file from a thread of this process, has each side download it kTours times, then
// compares median throughputs. A failure in any transfer marks the whole benchmark as failed.
void BM_TelechargementContreCurl(benchmark::State &state)
{
    // One block of varied bytes, repeated to form the file, so the server never holds 1 GiB. Byte
    // 1, for example, is 2654435761 >> 13 = 324027, cut to its low 8 bits: 187.
    std::string motif(kMotif, '\0');
    for (size_t i = 0; i < motif.size(); ++i)
        motif[i] = char((i * 2654435761u) >> 13);
    // Computed before any timing by hashing the block 1024 times; only the installer's side is
    // compared with it.
    QCryptographicHash attendu(QCryptographicHash::Md5);
    for (qint64 fait = 0; fait < kTaille; fait += qint64(kMotif))
        attendu.addData(QByteArrayView(motif.data(), qsizetype(kMotif)));
    const QString md5Attendu = QString::fromLatin1(attendu.result().toHex());

    httplib::Server server;
    server.Get("/gros.bin", [&](const httplib::Request &, httplib::Response &res) {
        // Called repeatedly with the current offset and the length still to send, until the whole
        // size has gone out.
        res.set_content_provider(size_t(kTaille), "application/octet-stream",
                                 [&](size_t offset, size_t length, httplib::DataSink &sink) {
                                     // Maps the file offset into the block. At offset 1,048,676 it
                                     // starts at byte 100 and sends at most 1,048,476 bytes, so it
                                     // never reads past the block's end.
                                     const size_t debut = offset % kMotif;
                                     sink.write(motif.data() + debut, std::min(length, kMotif - debut));
                                     return true;
                                 });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    // listen_after_bind() blocks until stop(), hence the thread of its own.
    std::thread listener([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const QString url = QStringLiteral("http://127.0.0.1:%1/gros.bin").arg(port);
    // Placed under the current directory rather than the system's temporary one, which may be held
    // in memory.
    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/bench_telechargement.XXXXXX"));
    const QString chemin = folder.filePath(QStringLiteral("recu.bin"));
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const long avant = PicKo();

    // The last value is the number of sides; it sizes the arrays and is the modulus of the
    // rotation.
    enum Cote { Client, Curl, Easy, Installateur, NbCotes };
    std::vector<double> temps[NbCotes];
    // Stays set once true. The || tests below then skip the remaining transfers, whose times mean
    // nothing, and the benchmark is reported as failed.
    bool erreur = false;
    // Times one transfer by the given side, then checks and deletes the file outside the timed
    // part.
    auto mesurer = [&](int cote) {
        qint64 vu = 0;
        const double s = Seconds([&] {
            switch (cote) {
            case Client: {
                TWebClient client;
                // Keeps the last byte count reported, which must equal the full size: this shows
                // that the progress event really ran.
                client.SetOnReceiveData([&](TWebClient &, qint64, qint64 lus, bool &) { vu = lus; });
                erreur = erreur || !client.TelechargerFichier(url, chemin) || vu != kTaille;
                break;
            }
            case Curl:
                // The time includes starting the curl process.
                erreur = erreur || benchprocess::Executer({"curl", "-s", "-o", chemin, url}, env, QString()).Code != 0;
                break;
            case Easy: erreur = erreur || !LibcurlEasy(url, chemin); break;
            case Installateur: {
                TWebClient client;
                client.SetOnReceiveData([&](TWebClient &, qint64, qint64 lus, bool &) { vu = lus; });
                os::TArrivingFile arrivee;
                TFluxArrivee flux(arrivee);
                // The order matters: the sum is compared after the last byte and before Commit(),
                // so a body that does not match is never put in place.
                erreur = erreur || !arrivee.Open(chemin) || !client.TelechargerFichierVersStream(url, &flux) ||
                         arrivee.Md5() != md5Attendu || !arrivee.Commit();
                break;
            }
            }
        });
        // A missing file has size 0 and so counts as an error too.
        erreur = erreur || QFile(chemin).size() != kTaille;
        QFile::remove(chemin);
        return s;
    };
    for (auto _ : state)
        for (int round = 0; round < kTours; ++round)
            for (int i = 0; i < NbCotes; ++i) {
                // Round 0 runs 0, 1, 2, 3 and round 1 runs 1, 2, 3, 0, so no side always follows
                // the same disk or cache state at a fixed place.
                const int cote = (round + i) % NbCotes;
                benchprocess::Executer({"sync"}, env, QString());
                temps[cote].push_back(mesurer(cote));
            }
    // stop() makes the listening call return; only then can join() finish. The thread must be
    // joined before it is destroyed, and it uses motif and server until then.
    server.stop();
    listener.join();
    if (erreur)
        state.SkipWithError("download failed");

    const double mib = double(kTaille) / (1 << 20);
    double debit[NbCotes];
    // 1024 MiB over the median seconds: a median of 0.5 s gives 2048 MiB/s.
    for (int i = 0; i < NbCotes; ++i)
        debit[i] = mib / Median(temps[i]);
    const long pic = PicKo();
    state.counters["client_MiBps"] = debit[Client];
    state.counters["curl_MiBps"] = debit[Curl];
    state.counters["easy_MiBps"] = debit[Easy];
    state.counters["installer_MiBps"] = debit[Installateur];
    state.counters["peak_MiB"] = double(pic) / 1024;
    std::printf("1 GiB: TWebClient %.0f MiB/s, curl %.0f MiB/s, libcurl easy %.0f MiB/s, with MD5 on arrival %.0f MiB/s\n"
                "ratio against curl %.2f (target >= 1.0), against libcurl easy %.2f (target >= 0.95)\n"
                "peak memory of this process %.1f MiB (%.1f MiB before the downloads; target < 64)\n",
                debit[Client], debit[Curl], debit[Easy], debit[Installateur], debit[Client] / debit[Curl],
                debit[Client] / debit[Easy], double(pic) / 1024, double(avant) / 1024);
}

// A single iteration, because the body already makes its own rounds: 4 rounds of 4 sides, 16
// transfers in all.
BENCHMARK(BM_TelechargementContreCurl)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv) { return benchtiming::ExecuterAvecQt(argc, argv); }
