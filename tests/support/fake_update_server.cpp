/*
 * Plays the update server for tests: they add channels and deliveries, then clients ask over HTTP.
 * A request goes through Handle, which logs it, checks its headers, takes at most one matching
 * fault and then lets Answer build the normal reply, which two of the faults alter afterwards.
 * Handlers and the test share the scenario, the log and the faults under fLock; held requests and
 * checksums have locks of their own. fLock is not recursive, so each step of Handle takes and
 * releases it separately. Deliveries are turned into JSON when added, and InfoMAJ sends that
 * stored text.
 */
#include "tests/support/fake_update_server.h"

#include "installer/GlobalMAJ.h"
#include "platform/rtl/DateTime.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <thread>

namespace zeltest {

namespace {

const std::string ApiPrefix = "/api/maj_logiciel/";

std::map<std::string, std::string> ParamsOf(const httplib::Request &req)
{
    // Keeps the first value when a name is repeated, since emplace does not overwrite.
    std::map<std::string, std::string> params;
    for (const auto &[name, value] : req.params)
        params.emplace(name, value);
    return params;
}

// A missing parameter reads as an empty string, so callers, fault matching included, cannot tell
// it from one sent empty.
std::string Param(const std::map<std::string, std::string> &params, const std::string &name)
{
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

QString SourcePath(const QString &folder, const QString &code, const FakeFile &file)
{
    // Drops everything up to and including the first '>' of the destination. With folder "/src",
    // code "APP", destination "X>sub\bin" and name "a.dll", the path is "/src/APP/sub/bin/a.dll".
    // An empty destination leaves a double slash, which cleanPath removes.
    const qsizetype end = file.Destination.indexOf(u'>');
    QString destination = end < 0 ? file.Destination : file.Destination.mid(end + 1);
    destination.replace(u'\\', u'/');
    QString name = file.Nom;
    name.replace(u'\\', u'/');
    return QDir::cleanPath(folder + u'/' + code + u'/' + destination + u'/' + name);
}

} // namespace

FakeUpdateServer::FakeUpdateServer(QString token)
    : fToken((token.isEmpty() ? RecupererTokenMAJ() : token).toStdString())
{
    // The operation name is captured by copy, as the loop variable ends before any request comes.
    // All four routes share Handle.
    for (const std::string op : {"AccesCanal", "InfoMAJ", "Fichier", "ZELUpdater"})
        fServer.On("GET", ApiPrefix + op, [this, op](const httplib::Request &req, httplib::Response &res) { Handle(op, req, res); });
}

// Wakes the held requests before the members are destroyed; otherwise a Hold fault would keep its
// server thread waiting until its delay ran out.
FakeUpdateServer::~FakeUpdateServer()
{
    {
        // Set under the lock, so that a handler between testing the flag and going to sleep cannot
        // miss the notification.
        std::lock_guard lock(fHoldLock);
        fStopping = true;
    }
    fHoldCv.notify_all();
}

void FakeUpdateServer::ReleaseHeld()
{
    {
        std::lock_guard lock(fHoldLock);
        // Stays true from here on: a Hold fault met later does not wait.
        fReleased = true;
    }
    fHoldCv.notify_all();
}

QString FakeUpdateServer::Md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

void FakeUpdateServer::AddChannel(const QString &canal, const QString &codeAcces)
{
    std::lock_guard lock(fLock);
    fChannels[canal] = codeAcces.isEmpty() ? QStringLiteral("vide") : codeAcces;
}

void FakeUpdateServer::AddDelivery(FakeDelivery delivery)
{
    std::vector<int> cdnIds;
    for (const FakeFile &f : delivery.Fichiers)
        if (!f.Repertoire())
            Checksum(f.Contenu);
    // Made before any request: the first client is not charged for it.
    std::string json = DeliveryJson(delivery).toStdString();
    {
        std::lock_guard lock(fLock);
        // Keeps the two vectors parallel: entry i of fDeliveryJson must be the answer for
        // fDeliveries[i], as InfoMAJ uses one index for both.
        fDeliveryJson.resize(fDeliveries.size());
        fDeliveryJson.push_back(std::move(json));
        for (const FakeFile &f : delivery.Fichiers)
            if (f.ViaCDN)
                cdnIds.push_back(f.IdFichier);
        // Must run before the push_back below, while size() is still the index the new delivery
        // will get. try_emplace leaves an existing number alone, so a file number used by two
        // deliveries keeps serving the first one's content.
        for (std::size_t i = 0; i < delivery.Fichiers.size(); ++i)
            fFileIndex.try_emplace(delivery.Fichiers[i].IdFichier, fDeliveries.size(), i);
        fDeliveries.push_back(std::move(delivery));
    }
    // Each CDN file gets a route of its own, registered once its delivery is in place and fLock is
    // released.
    for (int id : cdnIds)
        fServer.On("GET", "/cdn/" + std::to_string(id), [this, id](const httplib::Request &req, httplib::Response &res) {
            auto params = ParamsOf(req);
            params["ID"] = std::to_string(id);
            Handle("cdn", req, res);
        });
}

void FakeUpdateServer::InjectFault(Fault fault)
{
    std::lock_guard lock(fLock);
    // Order matters: TakeFault searches from the front, so the earliest matching fault wins.
    fFaults.push_back(std::move(fault));
}

void FakeUpdateServer::ClearFaults()
{
    std::lock_guard lock(fLock);
    fFaults.clear();
}

// Returns copies taken under the lock, so the result stays valid while the server goes on logging.
// An empty operation selects the whole log.
std::vector<FakeRequest> FakeUpdateServer::Requests(const std::string &operation) const
{
    std::lock_guard lock(fLock);
    std::vector<FakeRequest> result;
    for (const FakeRequest &r : fLog)
        if (operation.empty() || r.Operation == operation)
            result.push_back(r);
    return result;
}

void FakeUpdateServer::ClearRequests()
{
    std::lock_guard lock(fLock);
    fLog.clear();
}

// Hashes a given content once and then finds it by its bytes. The separate lock lets DeliveryJson
// run without fLock.
QString FakeUpdateServer::Checksum(const QByteArray &bytes) const
{
    std::lock_guard lock(fChecksumLock);
    const auto it = fChecksums.constFind(bytes);
    return it != fChecksums.constEnd() ? *it : *fChecksums.insert(bytes, Md5Hex(bytes));
}

// Reads only its argument, the server's address and the checksum cache, so it also works for a
// delivery that was never added, as WriteOfflineSource may be given.
QString FakeUpdateServer::DeliveryJson(const FakeDelivery &d) const
{
    QJsonArray files;
    for (const FakeFile &f : d.Fichiers) {
        QJsonObject o;
        o["idFichier"] = f.IdFichier;
        o["idVersion"] = f.IdVersion;
        o["nom"] = f.Nom;
        o["destination"] = f.Destination;
        o["emplacementActuel"] = f.Nom;
        o["etatFichier"] = "efATelecharger";
        // A directory entry, whose name ends with a backslash, has no content and so an empty
        // checksum.
        o["cleControle"] = f.Repertoire() ? QString() : Checksum(f.Contenu);
        // TailleDeclaree lets a test announce a size that disagrees with the bytes served; the
        // checksum still comes from the real content.
        o["tailleFichier"] = f.TailleDeclaree.value_or(qint64(f.Contenu.size()));
        o["tailleMorceaux"] = f.TailleMorceaux;
        o["fichierTemp"] = "";
        o["datePublication"] = rtl::DateToISO8601(f.DatePublication, true);
        o["uRL_CDN"] = f.ViaCDN ? BaseUrl() + QStringLiteral("/cdn/") + QString::number(f.IdFichier) : QString();
        files.append(o);
    }
    QJsonObject o;
    o["listeFichierMAJ"] = files;
    o["codeAppli"] = "";
    o["numLivraison"] = d.NumLivraison;
    o["numLivraisonOFFLine"] = d.NumLivraisonOFFLine;
    o["typeTraitement"] = "ttMAJ";
    o["dateVersion"] = rtl::DateToISO8601(rtl::EncodeDate(2026, 12, 1), true);
    o["numVersion"] = d.NomVersion;
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void FakeUpdateServer::WriteOfflineSource(const QString &folder, const QString &codeApplication,
                                          const FakeDelivery &delivery) const
{
    QDir().mkpath(folder);
    QFile json(folder + u'/' + codeApplication + QStringLiteral(".json"));
    json.open(QIODevice::WriteOnly | QIODevice::Truncate);
    json.write(DeliveryJson(delivery).toUtf8());
    for (const FakeFile &f : delivery.Fichiers) {
        // Directories and empty files appear in the JSON only; nothing is created for them on
        // disk.
        if (f.Repertoire() || f.Contenu.isEmpty())
            continue;
        const QString path = SourcePath(folder, codeApplication, f);
        // The name or destination may hold subfolders, so the file's own parent is created, not
        // just the root folder.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(f.Contenu);
    }
}

// Call with fLock held and use the pointer only while holding it: adding a delivery may move the
// vector's elements.
const FakeFile *FakeUpdateServer::FindFile(int id) const
{
    const auto it = fFileIndex.find(id);
    return it == fFileIndex.end() ? nullptr : &fDeliveries[it->second.first].Fichiers[it->second.second];
}

// Finds the first fault for this operation with uses left and whose listed parameters all match,
// and charges one use. With a Status fault of Times 1 followed by a Delay of Times 1, the first
// request fails, the second is late and the third is normal. Returns a copy, since the list may
// change once the lock is released.
std::optional<Fault> FakeUpdateServer::TakeFault(const std::string &operation, const std::map<std::string, std::string> &params)
{
    std::lock_guard lock(fLock);
    // By reference, so that the decrement below reaches the stored fault.
    for (Fault &fault : fFaults) {
        // A used-up fault stays in the list at 0 and is passed over here.
        if (fault.Operation != operation || fault.Times == 0)
            continue;
        bool match = true;
        for (const auto &[name, value] : fault.Params)
            match = match && Param(params, name) == value;
        if (!match)
            continue;
        // A negative count is left as it is and so never runs out.
        if (fault.Times > 0)
            --fault.Times;
        return fault;
    }
    return std::nullopt;
}

void FakeUpdateServer::Handle(const std::string &operation, const httplib::Request &req, httplib::Response &res)
{
    auto params = ParamsOf(req);
    // CDN requests carry their number in the path: "/cdn/7" gives ID "7", which faults, the log
    // and Answer then treat like the ID of a Fichier request.
    if (operation == "cdn")
        params["ID"] = req.path.substr(req.path.rfind('/') + 1);
    {
        // Logged before the header check and the faults, so refused, failed and held requests are
        // counted too. The scope ends here because TakeFault locks the same mutex.
        std::lock_guard lock(fLock);
        fLog.push_back({operation, params, req.get_header_value("Token-ZEL"), req.get_header_value("VersionAPIMAJLogiciel")});
    }
    // CDN downloads need neither header. A request refused here uses up no fault, as TakeFault
    // comes after.
    if (operation != "cdn" && (req.get_header_value("Token-ZEL") != fToken || req.get_header_value("VersionAPIMAJLogiciel") != "2")) {
        res.status = 403;
        return;
    }
    const std::optional<Fault> fault = TakeFault(operation, params);
    if (fault) {
        switch (fault->Kind) {
        case FaultKind::Status: res.status = fault->Status; return;
        case FaultKind::NotJsonObject: res.set_content("[1,2,3]", "application/json"); return;
        case FaultKind::NotJson: res.set_content("<html>pas du json</html>", "application/json"); return;
        case FaultKind::EmptyBody: res.status = 200; res.set_content("", "application/json"); return;
        case FaultKind::NullBody: res.set_content("null", "application/json"); return;
        case FaultKind::Delay: std::this_thread::sleep_for(std::chrono::milliseconds(fault->DelayMs)); break;
        case FaultKind::Hold: {
            // fHoldLock rather than fLock: other requests and the test's own calls go on while
            // this one waits.
            std::unique_lock lock(fHoldLock);
            fHoldCv.wait_for(lock, std::chrono::milliseconds(fault->DelayMs), [this] { return fReleased || fStopping; });
            // Must not reach Answer: the lock and scenario it uses are declared after fServer, so
            // they are destroyed before it.
            if (fStopping) { // the rest of the server is going away
                res.status = 503;
                return;
            }
            break;
        }
        case FaultKind::CloseWithoutBody:
            // Announces 1000 bytes, then the provider returns false at once, which makes httplib
            // drop the connection.
            res.set_content_provider(1000, "application/octet-stream",
                                     [](size_t, size_t, httplib::DataSink &) { return false; });
            return;
        // These two need the normal body, so they are applied after Answer.
        case FaultKind::CorruptByte:
        case FaultKind::CutShort: break;
        }
    }
    Answer(operation, params, res);
    if (fault && fault->Kind == FaultKind::CorruptByte && !res.body.empty())
        res.body[0] = char(res.body[0] ^ 0x5a);
    if (fault && fault->Kind == FaultKind::CutShort) {
        // Copied because the provider runs after this function returns. res.body is cleared so
        // that the provider, not the full body, is what gets sent.
        const std::string body = res.body;
        res.body.clear();
        res.set_content_provider(body.size(), "application/octet-stream",
                                 [body](size_t offset, size_t, httplib::DataSink &sink) {
                                     // Sends half, rounded down: 5 of 11 bytes. Returning false
                                     // then ends the transfer short of the announced length.
                                     if (offset == 0)
                                         sink.write(body.data(), body.size() / 2);
                                     return false;
                                 });
    }
}

void FakeUpdateServer::Answer(const std::string &operation, const std::map<std::string, std::string> &params,
                              httplib::Response &res)
{
    // Held for the whole answer, which keeps the FindFile pointer and the chosen delivery valid
    // until their bytes are copied into the response.
    std::lock_guard lock(fLock);
    if (operation == "AccesCanal") {
        const auto it = fChannels.find(QString::fromStdString(Param(params, "canal")));
        if (it == fChannels.end())
            res.status = 404;
        else if (it->second != QString::fromStdString(Param(params, "codeaccescanal")))
            res.status = 401;
        else
            res.status = 200;
        return;
    }
    if (operation == "InfoMAJ") {
        const QString guid = QString::fromStdString(Param(params, "logiciel"));
        const QString canal = QString::fromStdString(Param(params, "canal"));
        const qint64 version = QString::fromStdString(Param(params, "version")).toLongLong();
        const std::string cible = Param(params, "versioncible");
        const FakeDelivery *best = nullptr;
        std::size_t index = 0;
        for (std::size_t i = 0; i < fDeliveries.size(); ++i) {
            const FakeDelivery &d = fDeliveries[i];
            // The GUID is compared without regard to case, the channel exactly.
            if (d.Guid.compare(guid, Qt::CaseInsensitive) != 0 || d.Canal != canal)
                continue;
            // With a target version, only that number matches, and the last one added wins among
            // duplicates. Without one, the highest number wins, and the first added among equals.
            if (!cible.empty() ? d.NumLivraison == std::stoll(cible) : (!best || d.NumLivraison > best->NumLivraison)) {
                best = &d;
                index = i;
            }
        }
        // An untargeted client is answered only with something newer: if the best is 12, version
        // 12 gets 204 and version 11 gets the delivery. A targeted request skips this test, so it
        // can also fetch an older delivery.
        if (!best || (cible.empty() && best->NumLivraison <= version)) {
            res.status = 204;
            return;
        }
        // Deliveries do not change once added: a real server keeps its answer too.
        res.set_content(fDeliveryJson[index], "application/json; charset=utf-8");
        return;
    }
    if (operation == "Fichier" || operation == "cdn") {
        const FakeFile *file = FindFile(std::atoi(Param(params, "ID").c_str()));
        if (!file) {
            res.status = 404;
            return;
        }
        QByteArray bytes = file->Contenu;
        if (operation == "Fichier") {
            // A missing or non-numeric chunk number counts as 0, the first chunk.
            const qint64 n = std::atoll(Param(params, "NoMorceau").c_str());
            const qint64 start = n * file->TailleMorceaux;
            // Chunks are numbered from 0. For 10 bytes in chunks of 4, number 2 starts at 8 and
            // returns the last 2 bytes; number 3 would start at 12 and gets 404. An empty file has
            // no chunk at all, and a file without a chunk size can be had only through the CDN
            // route.
            if (file->TailleMorceaux <= 0 || start >= bytes.size() || n < 0) {
                res.status = 404;
                return;
            }
            bytes = bytes.mid(start, file->TailleMorceaux);
        }
        res.set_content(bytes.toStdString(), "application/octet-stream");
        return;
    }
    res.status = 204; // ZELUpdater: the local copy is current
}

} // namespace zeltest
