// The ACD worker as the tests need it: connects to the pipe of the process under test once
// per exchange, reads the request and answers as its mode says.
//   zel_fake_acd_worker <pipe> <mode>
// Modes: "echo" (success, the request as result), "tableau" (a JSON array), "texte" (not
// JSON), "code42" (failure with errorCode 42 only), "message" (failure with both texts),
// "sanssucces" (no "success"), "silence" (reads, never answers, ignores everything),
// "ferme" (reads, closes without answering). "Quit" ends the worker after its answer,
// except in "silence".
#include "foundation/GlobalPipes.h"
#include "platform/rtl/JsonDom.h"

#include <QString>
#include <QThread>
#include <cstdio>

namespace {

// The next request of the process under test, on a new connection; false when it has gone.
bool Requete(const QString &Pipe, THandlePipe &Client, QString &Message)
{
    for (int essai = 0; essai < 500; ++essai) {
        Client = OuvrirPipeClient(Pipe);
        if (Client != PIPE_INVALIDE)
            break;
        QThread::msleep(10);
    }
    if (Client == PIPE_INVALIDE)
        return false;
    for (int essai = 0; essai < 1000; ++essai) {
        if (OctetsDisponiblesPipe(Client) > 0)
            return LireMessagePipe(Client, Message);
        QThread::msleep(10);
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const QString pipe = QString::fromLocal8Bit(argv[1]);
    const QString mode = QString::fromLocal8Bit(argv[2]);
    for (;;) {
        THandlePipe client = PIPE_INVALIDE;
        QString message;
        if (!Requete(pipe, client, message))
            return 0;
        if (mode == u"silence") {
            QThread::sleep(60);
            return 0;
        }
        if (mode == u"ferme") {
            FermerPipeClient(client);
            continue;
        }
        const std::optional<rtl::TJSONValue> requete = rtl::TJSONValue::Parse(QStringView(message));
        const rtl::TJSONValue *fonction = requete && requete->IsObject() ? requete->Get(u"function") : nullptr;
        const bool quitter = fonction && fonction->Text() == u"Quit";
        QString reponse;
        if (quitter || mode == u"echo") {
            rtl::TJSONValue r = rtl::TJSONValue::Object();
            r.AddPair(QStringLiteral("success"), rtl::TJSONValue::Bool(true));
            r.AddPair(QStringLiteral("result"), rtl::TJSONValue::String(message));
            reponse = r.ToJSON();
        } else if (mode == u"tableau") {
            reponse = QStringLiteral("[{\"success\":true}]");
        } else if (mode == u"texte") {
            reponse = QStringLiteral("pas du JSON {");
        } else if (mode == u"code42") {
            reponse = QStringLiteral("{\"success\":false,\"errorMessage\":null,\"errorCode\":42}");
        } else if (mode == u"message") {
            reponse = QStringLiteral("{\"success\":false,\"errorMessage\":\"Dossier inconnu\",\"errorCode\":7}");
        } else if (mode == u"sanssucces") {
            reponse = QStringLiteral("{\"result\":\"x\",\"success\":\"oui\"}");
        }
        EcrireMessagePipe(client, reponse);
        FermerPipeClient(client);
        if (quitter)
            return 0;
    }
}
