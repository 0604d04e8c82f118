#pragma once
// The sign-in browser over Qt WebEngine: a modal window holding a web view whose profile
// (cookies; its HTTP cache stays in memory) lives in the sign-in's cache folder. Main
// thread only, and only in a program with a QApplication.
//
// Every main-frame navigation, redirects included, goes through the before-request hook
// before it leaves (WebEngine shows neither the headers nor the body of a navigation the
// page makes; a script of ours reports the method and fields of the forms it submits). A
// request the hook changes leaves as a navigation of its own. Certificate errors are
// refused: the engine trusts what the system's NSS store trusts.
#include "platform/net/EmbeddedBrowser.h"

#include <QString>
#include <memory>

namespace net {

// Call before the application object exists: the web view shares OpenGL contexts with
// the widgets.
void PrepareWebEngine();

// Why WebEngine cannot run in this program (no QApplication, helper process missing);
// empty when it can.
QString WebEngineUnusableReason();

// The WebEngine entry of the embedded-browser engines: its library, Chromium's version,
// and a factory left empty when WebEngine is unusable.
TEmbeddedBrowserEngine WebEngineBrowserEngine();

// Makes WebEngine the program's browser; returns whether it can start now. When it cannot,
// the engine is still named, with its version and no factory, and a later
// RecheckEmbeddedBrowser takes it once it can.
bool UseWebEngineBrowser();

std::unique_ptr<IEmbeddedBrowser> CreateWebEngineBrowser(const QString &cacheFolder);

} // namespace net
