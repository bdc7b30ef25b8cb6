/*
 * Extends the plain XML document with text variables. After the base parse, ParseDocument finds
 * the first non-comment root element and passes its "vars" child to ProcessVars. ProcessVars
 * copies it into vars_ and indexes each named "var" in index_. SubstituteElement then rewrites the
 * attribute values of every other root child through SubstituteText. Includes are resolved through
 * IncludedFiles, which reads a process-wide redirect table guarded by a mutex. index_ holds
 * pointers into vars_, so the two are cleared and rebuilt together.
 */
#include "framework/core/XmlDocEx.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"

#include <map>
#include <mutex>

namespace HLF {

using LLF::WString;
using LLF::WStringView;
using LLF::XmlAttribute;
using LLF::XmlElement;

namespace {

std::mutex g_redirectMutex;
// Keyed by an include's file attribute exactly as written; shared by every XmlDocEx.
std::map<WString, std::vector<WString>> g_redirects;

} // namespace

void XmlDocEx::RedirectInclude(const WString& file, std::vector<WString> files) {
    std::lock_guard<std::mutex> lock(g_redirectMutex);
    // An empty list removes the entry, so IncludedFiles falls back to the file itself.
    if (files.empty())
        g_redirects.erase(file);
    else
        g_redirects[file] = std::move(files);
}

std::vector<WString> XmlDocEx::IncludedFiles(const WString& file) {
    std::lock_guard<std::mutex> lock(g_redirectMutex);
    auto it = g_redirects.find(file);
    // Returns a copy taken under the lock, so the caller loads the listed files without holding
    // the mutex.
    return it == g_redirects.end() ? std::vector<WString>{file} : it->second;
}

XmlDocEx::XmlDocEx() = default;
XmlDocEx::~XmlDocEx() = default;

XmlElement* XmlDocEx::GetFirstRootElement() {
    // Comments before the real root are skipped; a document holding only comments gives null.
    for (XmlElement* e : GetRoot()->Children())
        if (!e->IsComment())
            return e;
    return nullptr;
}

bool XmlDocEx::ParseDocument(LLF::Lexer& lexer) {
    // Cleared before parsing so that a reparse, or a document without vars, never keeps the
    // previous document's variables or dangling index entries.
    vars_.reset();
    index_.clear();
    if (!XmlDoc::ParseDocument(lexer))
        return false;
    XmlElement* root = GetFirstRootElement();
    if (!root)
        return false;
    const XmlElement* vars = root->FindChild(u"vars");
    if (!vars)
        return true;
    ProcessVars(vars);
    // The vars element itself is skipped, so a var value containing "#" stays as written.
    for (XmlElement* child : root->Children())
        if (child != vars)
            SubstituteElement(child);
    return true;
}

bool XmlDocEx::ProcessVars(const XmlElement* vars) {
    index_.clear();
    // The variables live in a copy owned by this document, so index_ points into vars_ and not
    // into the parsed tree.
    vars_ = std::make_unique<XmlElement>(*vars);
    auto indexVar = [this](const XmlElement* v) {
        const XmlAttribute* name = v->FindAttribute(u"name");
        if (!v->IsComment() && v->GetName() == u"var" && name)
            index_.emplace(WString(name->GetValue()), v); // the first definition wins
    };
    // Local vars are indexed before any include, and emplace keeps the first entry, so a local
    // definition beats an included one of the same name.
    for (const XmlElement* v : vars_->Children())
        indexVar(v);
    for (const XmlElement* include : vars->Children()) {
        if (include->IsComment() || include->GetName() != u"include")
            continue;
        const XmlAttribute* file = include->FindAttribute(u"file");
        const XmlAttribute* path = include->FindAttribute(u"path");
        if (!file || !path) {
            LLF::Log::GetInstance().PrintLine(
                u"Error: No file or path attribute in include var command. Xml text: " + include->ToXml(u""));
            continue;
        }
        // Files are read in list order and FindVar skips names already indexed, so for a list
        // {a.xml, base.xml} that both define "title", a.xml's value is kept.
        for (const WString& fileName : IncludedFiles(WString(file->GetValue()))) {
            LLF::XmlDoc other;
            if (!other.Load(fileName)) {
                LLF::Log::GetInstance().Print("Error: Can't load include file \"%s\".",
                                              LLF::ToUtf8(fileName).c_str());
                continue;
            }
            const XmlElement* source = other.GetRoot()->FindElement(path->GetValue());
            if (!source) {
                LLF::Log::GetInstance().Print("Error: Include file \"%s\" has no element at path \"%s\".",
                                              LLF::ToUtf8(fileName).c_str(),
                                              LLF::ToUtf8(path->GetValue()).c_str());
                continue;
            }
            for (const XmlElement* v : source->Children()) {
                const XmlAttribute* name = v->FindAttribute(u"name");
                if (v->IsComment() || v->GetName() != u"var" || !name || FindVar(name->GetValue()))
                    continue;
                // AddChild returns the element now stored in vars_, and that is what gets indexed,
                // so index_ never points into the temporary document.
                indexVar(vars_->AddChild(*v));
            }
        }
    }
    return true;
}

const XmlElement* XmlDocEx::FindVar(WStringView name) const {
    auto it = index_.find(WString(name));
    return it == index_.end() ? nullptr : it->second;
}

void XmlDocEx::SubstituteElement(XmlElement* element) {
    for (XmlAttribute* a : element->Attributes()) {
        const WStringView value = a->GetValue();
        // Values without '#' are skipped without building a new string.
        if (value.find(u'#') == WStringView::npos)
            continue;
        WString replaced = SubstituteText(value);
        // Only changed values are written back; a value whose substitution failed comes back equal
        // and is left alone.
        if (replaced != value)
            a->SetValue(replaced);
    }
    for (XmlElement* child : element->Children())
        SubstituteElement(child);
}

WString XmlDocEx::SubstituteText(WStringView text) const {
    if (text.find(u'#') == WStringView::npos)
        return WString(text);
    WString out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c != u'#') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 == text.size()) { // a "#" at the end stays
            out += c;
            break;
        }
        // "##" gives one literal '#': "a##b" becomes "a#b".
        if (text[i + 1] == u'#') {
            out += u'#';
            i += 2;
            continue;
        }
        // The name runs to the next ';', or to the end of the text when there is none: with
        // font_main = Vera, "#font_main;x" gives "Verax" and "#font_main" gives "Vera".
        const size_t semicolon = text.find(u';', i + 1);
        const size_t end = semicolon == WStringView::npos ? text.size() : semicolon;
        const WStringView name = text.substr(i + 1, end - i - 1);
        const XmlElement* var = FindVar(name);
        if (!var) {
            LLF::Log::GetInstance().Print("Error: Unknown variable \"%s\" in text string \"%s\"",
                                          LLF::ToUtf8(name).c_str(), LLF::ToUtf8(text).c_str());
            // On failure the whole original text is returned, dropping replacements already made
            // earlier in the string.
            return WString(text);
        }
        const XmlAttribute* value = var->FindAttribute(u"value");
        if (!value) {
            LLF::Log::GetInstance().Print(
                "Error: No \"value\" attribute in variable \"%s\" for text string \"%s\"",
                LLF::ToUtf8(name).c_str(), LLF::ToUtf8(text).c_str());
            return WString(text);
        }
        out += value->GetValue();
        // Moves past the ';', or ends the loop when the name ran to the end of the text.
        i = semicolon == WStringView::npos ? text.size() : semicolon + 1;
    }
    return out;
}

} // namespace HLF
