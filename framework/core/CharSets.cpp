/*
 * Maps a set name to its characters by joining fixed pieces in a set order: upper case, language
 * upper case, lower case, language lower case, digits, then punctuation. A name starting with
 * "file_" reads a UTF-8 file instead, and any other name passes through unchanged as its own
 * characters.
 */
#include "framework/core/CharSets.h"

#include "engine/core/File.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"

namespace HLF {

using LLF::WString;

namespace {

const WString kUpper = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const WString kLower = u"abcdefghijklmnopqrstuvwxyz";
const WString kDigits = u"0123456789";
const WString kBasic = u".!";
const WString kRich = u"'`\"!?@#~%_&*(){}[]=\\+|-<>,./;:\u00A9\u00AE\u2122";
const WString kRussianUpper =
    u"\u0410\u0411\u0412\u0413\u0414\u0415\u0401\u0416\u0417\u0418\u0419\u041A\u041B"
    u"\u041C\u041D\u041E\u041F\u0420\u0421\u0422\u0423\u0424\u0425\u0426\u0427\u0428"
    u"\u0429\u042A\u042B\u042C\u042D\u042E\u042F";
const WString kRussianLower =
    u"\u0430\u0431\u0432\u0433\u0434\u0435\u0451\u0436\u0437\u0438\u0439\u043A\u043B"
    u"\u043C\u043D\u043E\u043F\u0440\u0441\u0442\u0443\u0444\u0445\u0446\u0447\u0448"
    u"\u0449\u044A\u044B\u044C\u044D\u044E\u044F";

// Inserts one character just after '!' and then another just before it; doing the later position
// first keeps `bang` valid. Example: '!' sits at index 3 of kRich, so the first insert goes to 4
// and the second to 3, leaving the two new characters on either side of '!'.
WString SpanishRich() {
    WString rich = kRich;
    const size_t bang = rich.find(u'!');
    rich.insert(bang + 1, u"\u00BF");
    rich.insert(bang, u"\u00A1");
    return rich;
}

// Returns the file's whole text, read as UTF-8. A failure to open or read logs an error line and
// returns empty, and GetCharset hands that empty set to its caller.
WString ReadSetFile(const WString& path) {
    LLF::TextFile file;
    if (!file.OpenText(path, LLF::TextEncoding::UTF8, LLF::FileOperations::Read,
                       LLF::FileOpenType::OpenExisting)) {
        LLF::Log::GetInstance().Print("Error: can't open charset file %s", LLF::ToUtf8(path).c_str());
        return {};
    }
    WString text;
    if (!file.ReadText(text)) {
        LLF::Log::GetInstance().Print("Error: can't read charset file %s", LLF::ToUtf8(path).c_str());
        return {};
    }
    return text;
}

} // namespace

WString GetCharset(const WString& name) {
    const WString german = u"\u00C4\u00D6\u00DC\u00DF", germanLower = u"\u00E4\u00F6\u00FC";
    const WString spanish = u"\u00C1\u00C9\u00CD\u00D3\u00DA\u00DC\u00D1",
                  spanishLower = u"\u00E1\u00E9\u00ED\u00F3\u00FA\u00FC\u00F1";
    const WString french = u"\u00C0\u00C2\u00C7\u00C9\u00C8\u00CA\u00CB\u00CE\u00CF\u00D4\u00DB\u00D9\u00DC"
                           u"\u0178\u00D1\u0152\u00C6";
    const WString frenchLower =
        u"\u00E0\u00E2\u00E7\u00E9\u00E8\u00EA\u00EB\u00EE\u00EF\u00F4\u00FB\u00F9\u00FC"
        u"\u00FF\u00F1";
    const WString frenchLigatures = u"\u0153\u00E6";

    if (name == u"english_charset")
        return kUpper + kLower + kDigits + kBasic;
    if (name == u"english_rich_charset")
        return kUpper + kLower + kDigits + kRich;
    if (name == u"german_charset")
        return kUpper + german + kLower + germanLower + kDigits + kBasic;
    if (name == u"german_rich_charset")
        return kUpper + german + kLower + germanLower + kDigits + kRich;
    // Uses its own punctuation string instead of kBasic, placing two extra characters around '!'
    // as SpanishRich does for the rich set.
    if (name == u"spanish_charset")
        return kUpper + spanish + kLower + spanishLower + kDigits + u".\u00A1!\u00BF?";
    if (name == u"spanish_rich_charset")
        return kUpper + spanish + kLower + spanishLower + kDigits + SpanishRich();
    if (name == u"french_charset")
        return kUpper + french + kLower + frenchLower + frenchLigatures + kDigits + kBasic;
    if (name == u"french_rich_charset")
        return kUpper + french + kLower + frenchLower + kDigits + kRich;
    if (name == u"russian_charset")
        return kRussianUpper + kRussianLower + kDigits + kBasic;
    if (name == u"russian_rich_charset")
        return kRussianUpper + kRussianLower + kDigits + kRich;
    if (name == u"russian_capital_charset")
        return kRussianUpper + u"!&',.?";
    // Only a name that starts with "file_" names a file ("profile_names" is a set of characters).
    if (name.starts_with(u"file_"))
        return ReadSetFile(name.substr(5));
    return name;
}

} // namespace HLF
