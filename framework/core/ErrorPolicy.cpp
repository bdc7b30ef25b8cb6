/*
 * Process-wide state for exception reporting. ReportInnerException notes the innermost failing
 * control while an exception travels outward. ReportException logs one line naming that control,
 * clears the note, and rethrows when the flag is on.
 */
#include "framework/core/ErrorPolicy.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "framework/core/Control.h"

#include <cstdlib>
#include <exception>
#include <thread>

namespace HLF {

namespace {

bool g_rethrow = false;
// The innermost control a pending exception went through.
LLF::WString g_failingName;
bool g_haveFailing = false;

// Set during static initialization, so the main thread is the one that ran this module's
// initializers.
const std::thread::id g_mainThread = std::this_thread::get_id();

LLF::WString WhatOf(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return LLF::FromUtf8(ex.what());
    } catch (...) {
        return u"unknown exception";
    }
}

void NoteFailingControl(const Control* control) {
    // The first note wins: the innermost control is noted first, and outer boundaries leave it
    // alone.
    if (control && !g_haveFailing) {
        g_failingName = control->GetName();
        g_haveFailing = true;
    }
}

} // namespace

void SetRethrowExceptions(bool rethrow) {
    g_rethrow = rethrow;
}

bool IsRethrowingExceptions() {
    return g_rethrow;
}

void ReportException(const char16_t* where, const Control* control) {
    const std::exception_ptr current = std::current_exception();
    NoteFailingControl(control);
    LLF::WString line = where;
    // "Error: x." gets " " before what(); any other text gets ": ".
    line += line.ends_with(u'.') ? u" " : u": ";
    line += WhatOf(current);
    if (g_haveFailing)
        line += u" (control " + g_failingName + u")";
    LLF::Log::GetInstance().PrintLine(line);
    // Cleared before a possible rethrow, so the next exception starts with no stale name.
    g_haveFailing = false;
    g_failingName.clear();
    if (g_rethrow && current)
        std::rethrow_exception(current);
}

void ReportInnerException(const char16_t* where, const Control* control) {
    if (!g_rethrow) {
        ReportException(where, control);
        return;
    }
    NoteFailingControl(control);
    // A bare throw rethrows the exception being handled; it needs an active catch block.
    throw;
}

void CheckMainThread(const char* function) {
    if (std::this_thread::get_id() == g_mainThread)
        return;
    LLF::Log::GetInstance().Print("Error: %s called off the main thread.", function);
    std::abort();
}

} // namespace HLF
