// Parses any bytes as an XML document, directly and through the lexer, which must agree. A document
// that parses must write out and read back as the same tree, and writing it again must give the
// same text.
#include "engine/core/File.h"
#include "engine/core/Log.h"
#include "engine/xml/Lexer.h"
#include "engine/xml/XmlDoc.h"

#include <cstdlib>

using namespace LLF;

namespace {

bool SameTree(const XmlElement& a, const XmlElement& b) {
    if (a.GetName() != b.GetName() || a.GetText() != b.GetText() || a.IsComment() != b.IsComment() ||
        a.GetAttributeCount() != b.GetAttributeCount() || a.GetChildCount() != b.GetChildCount())
        return false;
    for (size_t i = 0; i < a.GetAttributeCount(); ++i)
        if (a.GetAttributeAt(i)->GetName() != b.GetAttributeAt(i)->GetName() ||
            a.GetAttributeAt(i)->GetValue() != b.GetAttributeAt(i)->GetValue())
            return false;
    for (size_t i = 0; i < a.GetChildCount(); ++i)
        if (!SameTree(*a.GetChildAt(i), *b.GetChildAt(i)))
            return false;
    return true;
}

// Reads every attribute through every typed getter and touches the tree's interface.
void Exercise(XmlElement& e, int depth) {
    for (XmlAttribute* a : e.Attributes()) {
        (void)a->GetInt();
        (void)a->GetFloat();
        (void)a->GetDouble();
        (void)a->GetBool();
        (void)a->GetColor();
        (void)a->GetRectF();
        (void)a->GetPointF();
        (void)e.GetAttribute(a->GetName(), 0).GetInt();
    }
    (void)e.FindElement(u"a/b\\c");
    for (XmlElement* c : e.Children())
        Exercise(*c, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        Log::GetInstance().SetHook([](const WString&) {});
        return true;
    }();
    (void)quiet;
    // The direct reader and the lexer must agree on every input.
    XmlDoc doc;
    const bool parsed = doc.ParseMemory(data, size);
    WString text;
    if (DecodeTextFile(data, size, "fuzz input", text)) {
        Lexer lexer;
        XmlDoc::SetupLexer(lexer);
        lexer.SetText(text);
        if (!text.empty() && text[0] == 0xFEFF)
            lexer.Skip(1);
        XmlDoc lexed;
        if (size > 0 && (lexed.ParseDocument(lexer) != parsed || !SameTree(*lexed.GetRoot(), *doc.GetRoot())))
            std::abort();
    }
    if (!parsed)
        return 0;
    Exercise(*doc.GetRoot(), 0);
    const WString out = doc.ToXml(u"UTF-8");
    XmlDoc again;
    if (!again.Parse(out) || !SameTree(*doc.GetRoot(), *again.GetRoot()) || again.ToXml(u"UTF-8") != out)
        std::abort();
    // Copies are deep and independent of the source's arena; edits of parsed items own their texts.
    XmlDoc copy(doc);
    doc.Clear();
    if (!SameTree(*copy.GetRoot(), *again.GetRoot()))
        std::abort();
    XmlElement* first = again.GetRoot()->GetChildAt(0);
    if (first && !first->IsComment()) {
        if (XmlAttribute* a = first->GetAttributeAt(0))
            a->SetValue(WString(a->GetValue()) + u"&<x>");
        first->SetText(u"t");
        first->RemoveChildAt(0);
        first->AddChild(u"n")->AddAttribute(u"k", 1.5f);
        XmlDoc back;
        if (!back.Parse(again.ToXml(u"UTF-8")) || !SameTree(*back.GetRoot(), *again.GetRoot()))
            std::abort();
    }
    return 0;
}
