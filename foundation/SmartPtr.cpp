/*
 * Runs deferred procedures when their last holder goes. Defer stores the procedure in a
 * TDeferExec, whose destructor asks ApplicationRunning before calling it.
 */
#include "foundation/SmartPtr.h"

#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"

#include <QLoggingCategory>
#include <exception>

namespace {
Q_LOGGING_CATEGORY(lcDefer, "zel.foundation.defer")
}

namespace {

bool ApplicationRunning()
{
    // Asked first, so that Application() is not called when there is none.
    if (!rtl::ApplicationExists())
        return false;
    rtl::TApplication &app = rtl::Application();
    return !app.Terminated() && !app.HasState(rtl::csDestroying);
}

} // namespace

TDeferExec::~TDeferExec() noexcept(false)
{
    if (!fProc || !ApplicationRunning())
        return;
    std::function<void()> proc = std::move(fProc);
    // The count is also above zero for a holder dropped normally inside cleanup code that an
    // unwinding runs, so a failure there is logged rather than raised.
    if (std::uncaught_exceptions() == 0) {
        proc();
        return;
    }
    // Already unwinding: a second exception would end the process.
    try {
        proc();
    } catch (const rtl::Exception &e) {
        qCWarning(lcDefer) << "deferred procedure failed during unwinding:" << e.Message();
    } catch (const std::exception &e) {
        qCWarning(lcDefer) << "deferred procedure failed during unwinding:" << e.what();
    } catch (...) {
        qCWarning(lcDefer) << "deferred procedure failed during unwinding";
    }
}

ISmart<TDeferExec> Defer(std::function<void()> proc)
{
    ISmart<TDeferExec> holder = Shared<TDeferExec>::Make();
    holder.Invoke()->fProc = std::move(proc);
    return holder;
}

ISmart<rtl::TStringBuilder> SharedStringBuilder()
{
    return Shared<rtl::TStringBuilder>::Make(512);
}
