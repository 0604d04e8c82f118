#pragma once
// The client of the ACD Compta Expert worker process: one JSON request and its answer over
// the pipe whose server end this process holds, and the stop of the worker.
//
// A request is {"function":...,"params":{...}} in pure ASCII (\u escapes), sent as one
// message; the worker answers one JSON object with "success", "result", "errorMessage"
// and "errorCode". The worker connects once per exchange: a call waits for it, bounded, as
// it waits for the answer.
#include "foundation/GlobalPipes.h"
#include "platform/os/Processes.h"
#include "platform/rtl/StringList.h"

#include <QString>

// The worker this process started, when it did.
struct TProcessusWorkerACD {
    os::TProcessId ProcessId = 0;
};

// The state of the one worker; an implementation that starts the worker sets them.
extern bool WorkerACDDemarre;
extern THandlePipe PipeWorkerACD;
extern TProcessusWorkerACD ProcessusWorkerACD;

// One call: true when the worker reported success, with its "result" in Result; false with
// the reason in ErrorMessage (the worker's own, or the client's texts below). Params holds
// Name=Value lines; null sends "params" as the empty string. Never raises.
bool CallWorker(const QString &FunctionName, const rtl::TStringList *Params, QString &Result, QString &ErrorMessage);

// Asks the worker to quit, closes the pipe and ends the worker process when this process
// started it (after 500 ms at most). Safe in any state, twice in a row too.
void StopWorker();

// The longest wait for the worker (its connection, then its answer), in ms: 30 s at start.
int DelaiReponseWorkerACD();
void DefinirDelaiReponseWorkerACD(int Millisecondes);

// The texts of a failed call.
extern const QString ErreurConnexionWorkerACD;
extern const QString ErreurEnvoiWorkerACD;
extern const QString ErreurLectureWorkerACD;
extern const QString ErreurReponseWorkerACD;
extern const QString ErreurDelaiWorkerACD;
