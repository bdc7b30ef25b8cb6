#pragma once
#include "engine/core/Object.h"

namespace LLF {

class File;

// Base of every codec: a description and the file extensions it handles.
class ICodec : public Object {
    LLF_OBJECT(ICodec, Object)
public:
    WString Dump() const override;

    virtual WString GetAuthor() const { return author_; }
    virtual WString GetVersion() const { return version_; }
    virtual WString GetDescription() const { return description_; }
    virtual WString GetShortDescription() const { return shortDescription_; }
    // Lower-case words separated by single spaces, e.g. "jpg jpeg jfif".
    virtual WString GetExtensions() const { return extensions_; }
    virtual WString GetLastError() const { return lastError_; }
    virtual bool CheckSignature(File&) { return false; }
    // Compares the text after the last '.' of the name, lower-cased, with each extension.
    virtual bool CanHandle(const WString& fileName) const;

protected:
    WString author_ = u"No author";
    WString version_ = u"0.0";
    WString description_ = u"Abstract Codec class";
    WString shortDescription_ = u"ICodec class";
    WString extensions_ = u"none";
    WString lastError_;
};

// ASCII lower-casing used for extensions and identifiers.
WString ToLowerAscii(WString s);

} // namespace LLF
