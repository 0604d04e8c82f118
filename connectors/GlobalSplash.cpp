/*
 * Runs a procedure through the installed executor or, when there is none, on a worker thread that
 * the caller waits for. ExecuterAvecSplashControle wraps the procedure so that its exceptions
 * become a message, then takes the same road through ExecuterAvecSplash. The installed executor is
 * shared state, read and replaced only under gVerrou.
 */
#include "connectors/GlobalSplash.h"

#include "foundation/GlobalTraces.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Thread.h"

#include <mutex>

namespace {

class TThreadSplash : public rtl::TThread {
public:
    explicit TThreadSplash(const TProcedureSplash &Procedure) : rtl::TThread(true), fProcedure(Procedure) {}
    // The wait belongs in this destructor: Execute uses fProcedure, so the thread must have ended
    // before this part of the object goes.
    ~TThreadSplash() override { TerminateAndWait(); }

protected:
    void Execute() override
    {
        NameThreadForDebugging(QStringLiteral("ZELSplash"));
        fProcedure();
    }

private:
    // A reference, not a copy: the procedure must outlive the thread, which holds because
    // ExecuteurSimple waits before it returns.
    const TProcedureSplash &fProcedure;
};

void ExecuteurSimple(const TProcedureSplash &Procedure, int)
{
    TThreadSplash thread(Procedure);
    thread.Start();
    thread.WaitFor();
    // A failure is only traced here; the caller of ExecuterAvecSplash gets no sign of it.
    if (thread.FatalException()) {
        const QString nom = QStringLiteral("TThreadSplash");
        EcrireLog(QStringLiteral("======= ") + nom.toUpper() + QStringLiteral(" ======="));
        EcrireLog(nom + QStringLiteral(" : ") + thread.FatalMessage());
    }
}

std::mutex gVerrou;
TExecuteurSplash gExecuteur;

} // namespace

TExecuteurSplash DefinirExecuteurSplash(TExecuteurSplash Executeur)
{
    std::lock_guard verrou(gVerrou);
    // After the swap the parameter holds the former executor, which is what goes back to the
    // caller.
    std::swap(gExecuteur, Executeur);
    return Executeur;
}

void ExecuterAvecSplash(const TProcedureSplash &Procedure, int Mode)
{
    TExecuteurSplash executeur;
    {
        std::lock_guard verrou(gVerrou);
        // Copied so that the lock is released before the procedure runs: a nested call, or a
        // DefinirExecuteurSplash during a long read, would otherwise block on it.
        executeur = gExecuteur;
    }
    if (executeur)
        executeur(Procedure, Mode);
    else
        ExecuteurSimple(Procedure, Mode);
}

bool ExecuterAvecSplashControle(const TProcedureSplash &Procedure, QString &MessageErreur, int Mode)
{
    bool fini = false;
    QString message;
    ExecuterAvecSplash(
        [&] {
            try {
                Procedure();
                // Reached only when the procedure returns normally, so an exception with an empty
                // message still counts as a failure and gets the default text below.
                fini = true;
            } catch (const rtl::Exception &e) {
                message = e.Message();
            } catch (const std::exception &e) {
                message = QString::fromUtf8(e.what());
            } catch (...) {
                message = QStringLiteral("Erreur inconnue");
            }
        },
        Mode);
    if (!fini) {
        // An executor that never ran the procedure did not finish it either.
        if (message.isEmpty())
            message = QStringLiteral("La récupération n'a pas pu aller à son terme.");
        EcrireLog(QStringLiteral("ExecuterAvecSplash - ERREUR = ") + message);
    }
    MessageErreur = fini ? QString() : message;
    return fini;
}
