/*
 * Declares the engine exception, which is both an engine Object with a text dump and a
 * std::exception, and the LLF_THROW macro that fills in file, line and function at the throw site.
 */
#pragma once
#include "engine/core/Object.h"

#include <exception>
#include <string>

namespace LLF {

// Thrown only for programming errors and unsupported operations; carries where it was thrown.
class Exception : public Object, public std::exception {
    LLF_OBJECT(Exception, Object)
public:
    Exception(int code, WString description, WString source, const char* file, int line,
              const char* function);

    WString Dump() const override;
    // The pointer refers to the UTF-8 copy in what_, so it stays valid as long as the exception
    // object does.
    const char* what() const noexcept override { return what_.c_str(); }

    int GetCode() const { return code_; }
    const WString& GetDescription() const { return description_; }
    const WString& GetSource() const { return source_; }
    const WString& GetFile() const { return file_; }
    const WString& GetFunction() const { return function_; }
    int GetLine() const { return line_; }

private:
    int code_;
    WString description_, source_, file_, function_;
    int line_;
    std::string what_;
};

} // namespace LLF

#define LLF_THROW(code, description, source)                                                                 \
    throw ::LLF::Exception((code), (description), (source), __FILE__, __LINE__, __func__)
