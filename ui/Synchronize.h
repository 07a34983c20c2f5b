#pragma once
// Hand-off of work to the UI thread, for background threads that change
// controls, bound tables or show dialogs.
#include <functional>

class QObject;

namespace ui {

// True on the thread that runs the application's event loop (also true when
// no application object exists, as in tests of core code).
bool IsMainThread();

// Runs fn on the UI thread and waits for it; a direct call when already
// there. An exception thrown by fn is raised again in the caller's thread.
void Synchronize(const std::function<void()>& fn);

// Runs fn on the UI thread without waiting; a direct call when already there.
// An exception thrown by fn goes to the application's error handler.
void Queue(std::function<void()> fn);

// Like Queue, but always deferred to a later turn of the event loop, even on
// the UI thread.
void ForceQueue(std::function<void()> fn);
// ForceQueue of work on an object of the UI thread (a window, a model): the
// call is dropped unrun when the object is gone by the time the UI thread
// gets to it.
void ForceQueue(QObject* contexto, std::function<void()> fn);

}  // namespace ui
