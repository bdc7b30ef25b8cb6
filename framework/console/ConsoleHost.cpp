/*
 * Expands the two English charset names the console knows into their characters; IConsoleHost's
 * default GetCharset delegates here.
 */
#include "framework/console/ConsoleHost.h"

namespace HLF {

namespace {

const char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const char16_t kBasic[] = u".!";
const char16_t kRich[] = u"'`\"!?@#~%_&*(){}[]=\\+|-<>,./;:\u00A9\u00AE\u2122";

} // namespace

LLF::WString DefaultConsoleCharset(const LLF::WString& name) {
    if (name == u"english_charset")
        return LLF::WString(kLetters) + kBasic;
    if (name == u"english_rich_charset")
        return LLF::WString(kLetters) + kRich;
    // Any other name, including names of other sets, is returned as the characters themselves.
    return name;
}

LLF::WString IConsoleHost::GetCharset(const LLF::WString& name) const {
    return DefaultConsoleCharset(name);
}

} // namespace HLF
