#pragma once
// The connectors' road to the splash worker (ExecuterAvecSplash): a long read runs on a
// worker thread while the calling (main) thread waits. The controls library installs its
// window here; until then a plain executor runs the procedure on a worker thread and waits
// for it without any window, the main thread's call queue drained meanwhile so that the
// worker's synchronised calls (questions, boxes) still run.
//
// As the splash does, an exception that ends the procedure is traced on the main thread and
// goes no further: a connector hands a procedure that catches its own failures, through
// ExecuterAvecSplashControle, so a failed read is never taken for a finished one.
#include <QString>
#include <functional>

using TProcedureSplash = std::function<void()>;
// Runs the procedure under the splash of that mode (2: "Récupération en cours ...") and
// returns once it has ended.
using TExecuteurSplash = std::function<void(const TProcedureSplash &Procedure, int Mode)>;

// Installs an executor (empty: the plain one) and returns the former one.
TExecuteurSplash DefinirExecuteurSplash(TExecuteurSplash Executeur);

void ExecuterAvecSplash(const TProcedureSplash &Procedure, int Mode = 2);

// The procedure under the splash, its exception caught inside the worker: false with the
// exception's message in MessageErreur, true when it ran to its end.
bool ExecuterAvecSplashControle(const TProcedureSplash &Procedure, QString &MessageErreur, int Mode = 2);
