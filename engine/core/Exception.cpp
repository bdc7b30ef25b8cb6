/*
 * Builds the engine exception, turning its source location into wide strings and keeping a UTF-8
 * copy of the description for what().
 */
#include "engine/core/Exception.h"

#include "engine/core/Strings.h"

namespace LLF {

// Null file or function pointers become empty strings; what_ is declared last, so it is built from
// the already-moved description_.
Exception::Exception(int code, WString description, WString source, const char* file, int line,
                     const char* function)
    : code_(code), description_(std::move(description)), source_(std::move(source)),
      file_(W(file ? file : "")), function_(W(function ? function : "")), line_(line),
      what_(ToUtf8(description_)) {}

WString Exception::Dump() const {
    return u"An exception has been thrown!\r\nDetails:\r\nFile: " + file_ + u"\r\nLine: " +
           W(std::to_string(line_)) + u"\r\nFunction: " + function_ + u"\r\nCode: " +
           W(std::to_string(code_)) + u"\r\nDescription: " + description_ + u"\r\nSource: " + source_ +
           u"\r\n";
}

} // namespace LLF
