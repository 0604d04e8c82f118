/*
 * Carries calls to the ACD worker process over one pipe, a single JSON request and answer per
 * connection, and stops that worker at the end. CallWorker and StopWorker both go through Appel,
 * which waits for the connection, writes, polls for the answer and disconnects whatever came. The
 * pipe handle, the started flag and the process id are shared variables that other code sets and
 * StopWorker resets.
 */
#include "connectors/GeneralACDWorkerClient.h"

#include "platform/rtl/JsonDom.h"
#include "platform/rtl/LastError.h"
#include "web/GlobalFournisseurParams.h"

#include <QThread>
#include <atomic>
#include <chrono>

bool WorkerACDDemarre = false;
THandlePipe PipeWorkerACD = PIPE_INVALIDE;
TProcessusWorkerACD ProcessusWorkerACD;

const QString ErreurConnexionWorkerACD = QStringLiteral("GeneralACDWorkerClient - Erreur de connexion (Handle non valide)");
const QString ErreurEnvoiWorkerACD = QStringLiteral("GeneralACDWorkerClient - Erreur d'envoi de message");
const QString ErreurLectureWorkerACD = QStringLiteral("GeneralACDWorkerClient - Erreur de lecture de message");
const QString ErreurReponseWorkerACD = QStringLiteral("GeneralACDWorkerClient - Réponse non valide");
const QString ErreurDelaiWorkerACD = QStringLiteral("GeneralACDWorkerClient - Pas de réponse dans le délai imparti");

namespace {

using Horloge = std::chrono::steady_clock;

std::atomic<int> gDelai{30000};
constexpr int kPasAttenteMs = 20;

// A line "Code=12" in Params becomes the pair "Code":"12": values travel as JSON strings, numbers
// included.
QString Requete(const QString &FunctionName, const rtl::TStringList *Params)
{
    rtl::TJSONValue requete = rtl::TJSONValue::Object();
    requete.AddPair(QStringLiteral("function"), rtl::TJSONValue::String(FunctionName));
    if (!Params) {
        requete.AddPair(QStringLiteral("params"), rtl::TJSONValue::String(QString()));
    } else {
        rtl::TJSONValue params = rtl::TJSONValue::Object();
        for (int i = 0; i < Params->Count(); ++i)
            params.AddPair(Params->Names(i), rtl::TJSONValue::String(Params->ValueFromIndex(i)));
        requete.AddPair(QStringLiteral("params"), std::move(params));
    }
    return requete.ToJSON();
}

enum class TAttente { Message, Echec, Delai };

// Polls the pipe until a whole message has come, the worker has gone, or the bound passes.
TAttente AttendreReponse(QString &Message, Horloge::time_point Limite)
{
    for (;;) {
        // The pipe is looked at before the clock, so an answer already waiting is read even when
        // the limit has just passed.
        if (OctetsDisponiblesPipe(PipeWorkerACD) > 0)
            return LireMessagePipe(PipeWorkerACD, Message) ? TAttente::Message : TAttente::Echec;
        // Zero bytes alone does not tell a silent worker from a lost one; the last error set by
        // the look at the pipe does. Success means nothing has come yet, and the loop goes on.
        switch (rtl::GetLastError()) {
        case rtl::ERROR_SUCCESS: break;
        case rtl::WAIT_TIMEOUT: return TAttente::Delai;
        default: return TAttente::Echec; // the worker closed its end, or the pipe is gone
        }
        if (Horloge::now() >= Limite)
            return TAttente::Delai;
        QThread::msleep(kPasAttenteMs);
    }
}

} // namespace

int DelaiReponseWorkerACD() { return gDelai.load(); }

// A negative delay becomes 0. The value is atomic and read once as a call starts, so a change
// applies to the next call, not to one under way.
void DefinirDelaiReponseWorkerACD(int Millisecondes) { gDelai.store(std::max(0, Millisecondes)); }

namespace {

// Both output texts are emptied first, so nothing from an earlier call survives, and each failure
// path puts its own text in ErrorMessage.
bool Appel(const QString &FunctionName, const rtl::TStringList *Params, QString &Result, QString &ErrorMessage, int delai)
{
    Result.clear();
    ErrorMessage.clear();
    if (PipeWorkerACD == PIPE_INVALIDE) {
        ErrorMessage = ErreurConnexionWorkerACD;
        return false;
    }
    // The limit is set before the wait for the connection, so both waits share one allowance: with
    // 30000 ms and a worker that connects after 10000, the answer has about 20000 left.
    const Horloge::time_point limite = Horloge::now() + std::chrono::milliseconds(delai);
    // The worker connects for each exchange; it may not be back yet.
    if (!AttendreConnexionPipe(PipeWorkerACD, delai) || !EcrireMessagePipe(PipeWorkerACD, Requete(FunctionName, Params))) {
        DeconnecterPipe(PipeWorkerACD);
        ErrorMessage = ErreurEnvoiWorkerACD;
        return false;
    }
    QString message;
    const TAttente attente = AttendreReponse(message, limite);
    // One exchange per connection: the next call waits for the worker to come again.
    DeconnecterPipe(PipeWorkerACD);
    if (attente == TAttente::Delai) {
        ErrorMessage = ErreurDelaiWorkerACD;
        return false;
    }
    if (attente == TAttente::Echec) {
        ErrorMessage = ErreurLectureWorkerACD;
        return false;
    }
    const std::optional<rtl::TJSONValue> reponse = rtl::TJSONValue::Parse(QStringView(message));
    const rtl::TJSONValue *succes = reponse && reponse->IsObject() ? reponse->Get(u"success") : nullptr;
    // An answer without a readable outcome is no answer: the caller gets a failure, not an exception.
    if (!succes || !succes->IsBool()) {
        ErrorMessage = ErreurReponseWorkerACD;
        return false;
    }
    if (succes->IsTrue()) {
        // The outcome of this read is ignored: a success without a readable "result" is still a
        // success.
        EssayerLireChaineJson(&*reponse, QStringLiteral("result"), Result);
        return true;
    }
    // The error code stands in when the worker gives no message or an empty one.
    if (!EssayerLireChaineJson(&*reponse, QStringLiteral("errorMessage"), ErrorMessage) || ErrorMessage.isEmpty())
        EssayerLireChaineJson(&*reponse, QStringLiteral("errorCode"), ErrorMessage);
    return false;
}

// The stop does not wait long for a worker that may already have gone.
constexpr int kDelaiQuitMs = 1000;

} // namespace

bool CallWorker(const QString &FunctionName, const rtl::TStringList *Params, QString &Result, QString &ErrorMessage)
{
    return Appel(FunctionName, Params, Result, ErrorMessage, DelaiReponseWorkerACD());
}

void StopWorker()
{
    if (PipeWorkerACD != PIPE_INVALIDE) {
        QString resultat, erreur;
        // The answer to "Quit" is not looked at, since the pipe is closed and the process ended in
        // either case.
        Appel(QStringLiteral("Quit"), nullptr, resultat, erreur, std::min(kDelaiQuitMs, DelaiReponseWorkerACD()));
        FermerPipeServeur(PipeWorkerACD);
        PipeWorkerACD = PIPE_INVALIDE;
    }
    // A worker this process did not start is only asked to quit; the process is waited for and
    // killed only under this flag. The test on pid keeps the default 0 from being taken for a
    // process.
    if (WorkerACDDemarre) {
        const os::TProcessId pid = ProcessusWorkerACD.ProcessId;
        const Horloge::time_point limite = Horloge::now() + std::chrono::milliseconds(500);
        while (pid > 0 && os::ProcessExists(pid) && Horloge::now() < limite)
            QThread::msleep(10);
        if (pid > 0 && os::ProcessExists(pid))
            os::KillProcess(pid);
        // Clearing the id and the flag, like the handle above, is what makes a second call do
        // nothing.
        ProcessusWorkerACD = TProcessusWorkerACD();
        WorkerACDDemarre = false;
    }
}

namespace {

// The worker goes with the process, as the unit's finalisation stops it.
struct FinWorkerACD {
    // An exception leaving a destructor would end the program, hence the catch. The object is
    // defined last, so it is destroyed before the other static objects of this file, which
    // StopWorker still uses.
    ~FinWorkerACD()
    {
        try {
            StopWorker();
        } catch (...) {
        }
    }
} gFinWorkerACD;

} // namespace
