#pragma once
// The XML document every game script and configuration file is read with. On top of the plain
// document it reads a "vars" section (a direct child of the root element) of named text
// variables, brings in variables from other files with "include", and replaces references
// "#name;" in the attribute values of the rest of the document when it is parsed ("##" stands for
// one literal "#"). A document without "vars" is left exactly as parsed.
//
//   <game>
//     <vars>
//       <var name="font_main" value="Vera"/>
//       <include file="scripts/strings.xml" path="game/vars"/>
//     </vars>
//     <label font="#font_main;"/>
//   </game>
//
// Loading a file (Load) and parsing from memory go through the same processing.
//
// An include may be redirected, process-wide, to a list of files read in its place: the game
// points "scripts/strings.xml" at the chosen language's strings document followed by the base
// one, so every layout parsed from then on reads the chosen language, and a text not translated
// yet still shows in the base language.
#include "engine/xml/XmlDoc.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace HLF {

class XmlDocEx : public LLF::XmlDoc {
    LLF_OBJECT(XmlDocEx, LLF::XmlDoc)
public:
    XmlDocEx();
    ~XmlDocEx() override;
    XmlDocEx(const XmlDocEx&) = delete;
    XmlDocEx& operator=(const XmlDocEx&) = delete;

    // The plain parse, then the variables. False also when the text has no root element.
    bool ParseDocument(LLF::Lexer& lexer) override;
    // Copies the "vars" element and appends the "var" children of every "include" whose names
    // are not yet defined (local variables and earlier includes win).
    virtual bool ProcessVars(const LLF::XmlElement* vars);
    // Substitutes every attribute value of the element and its descendants (not element text).
    virtual void SubstituteElement(LLF::XmlElement* element);
    // The text with its references replaced. An unknown variable or one without a value logs an
    // error and gives the text unchanged. Inserted values are not scanned again.
    virtual LLF::WString SubstituteText(LLF::WStringView text) const;

    // From now on an include of `file` reads `files`, in this order, in its place (an earlier
    // file's variable wins); an empty list reads `file` itself again. Any thread may parse while
    // the main thread changes it.
    static void RedirectInclude(const LLF::WString& file, std::vector<LLF::WString> files);
    // The files an include of `file` reads: the redirection, else `file` alone.
    static std::vector<LLF::WString> IncludedFiles(const LLF::WString& file);

    // The first top-level element that is not a comment, or null.
    LLF::XmlElement* GetFirstRootElement();
    // The variables in force (null before a document with "vars" was parsed).
    const LLF::XmlElement* GetVars() const { return vars_.get(); }

private:
    const LLF::XmlElement* FindVar(LLF::WStringView name) const;

    std::unique_ptr<LLF::XmlElement> vars_;
    std::unordered_map<LLF::WString, const LLF::XmlElement*> index_;
};

} // namespace HLF
