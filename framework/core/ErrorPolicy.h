#pragma once
// One policy for exceptions that escape a control's update, draw or input handling: they are
// caught at the frame boundary (the game's frame, a control's child pass), logged as one line
// that starts with the fixed text of the place that caught them and goes on with what() and the
// name of the control at fault, and the frame goes on. Test runs and the game driver switch
// rethrowing on, so such an exception fails the run instead of scrolling by in the log.
//
//   try { root.Update(dt); }
//   catch (...) { ReportException(u"Error: Unhandled exception in _rootCOntrol.Update()"); }
//
// Also here: the "main thread only" check of the control tree and the game's frame operations.
#include "engine/core/Types.h"

namespace HLF {

class Control;

// Off by default (the game logs and goes on).
void SetRethrowExceptions(bool rethrow);
bool IsRethrowingExceptions();

// Call from a catch block only. Logs `where`, what() and " (control <name>)" as one line for the
// exception being handled, then rethrows it when rethrowing is on. `control` is the control
// whose call failed; the innermost control that saw the exception is named when it is known.
void ReportException(const char16_t* where, const Control* control = nullptr);

// For a boundary inside the tree (a control's own pass over its children): with rethrowing on,
// notes the control and rethrows without logging, so the game's frame boundary reports the
// exception once, naming the innermost control; otherwise as ReportException.
void ReportInnerException(const char16_t* where, const Control* control);

// Aborts with one log line when called off the main thread (the thread that first loaded the
// framework). Debug and test builds only: compiled out when NDEBUG is set.
void CheckMainThread(const char* function);

} // namespace HLF

#ifdef NDEBUG
#define HLF_MAIN_THREAD_ONLY() ((void)0)
#else
#define HLF_MAIN_THREAD_ONLY() ::HLF::CheckMainThread(__func__)
#endif
