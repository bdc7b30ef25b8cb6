/*
 * Gives every codec a text dump of its description and decides from a file name whether a codec
 * claims it, by matching the lower-cased extension against its space-separated extension list.
 */
#include "engine/core/Codec.h"

namespace LLF {

WString ToLowerAscii(WString s) {
    for (auto& c : s)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return s;
}

WString ICodec::Dump() const {
    return u"ICodec info: \r\nAuthor: " + GetAuthor() + u"\r\nVersion: " + GetVersion() +
           u"\r\nDescription: " + GetDescription() + u"\r\nShort descr.: " + GetShortDescription() +
           u"\r\nFile extensions: " + GetExtensions() + u"\r\n";
}

bool ICodec::CanHandle(const WString& fileName) const {
    size_t dot = fileName.rfind(u'.');
    if (dot == WString::npos)
        return false;
    WString ext = ToLowerAscii(fileName.substr(dot + 1));
    if (ext.empty())
        return false;
    const WString list = GetExtensions();
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t sp = list.find(u' ', pos);
        // Each word runs from pos to the next space: for list "jpg jpeg" and ext "jpeg", pos 0
        // compares "jpg" and fails, then pos 4 compares "jpeg" and matches.
        if (list.compare(pos, sp == WString::npos ? WString::npos : sp - pos, ext) == 0)
            return true;
        if (sp == WString::npos)
            break;
        pos = sp + 1;
    }
    return false;
}

} // namespace LLF
