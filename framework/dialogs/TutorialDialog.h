#pragma once
// A dialog of tutorial pages ("tutorialdlg") turned with "PrevButton" and "NextButton" and closed
// with "OkButton" (each taken when present; Enter presses OK, there is no Cancel).
//
//   <tutorialdlg name="..." size="400,300" imageName="dialog_frame">
//     <pages>
//       <page> <text text="..." pos="..." size="..."/> <image imageName="..." pos="..."/> </page>
//       ...
//     </pages>
//     <button name="OkButton" .../> <button name="PrevButton" .../> <button name="NextButton" .../>
//   </tutorialdlg>
//
// Each "page" becomes a plain control of the dialog's size holding a Label per "text" and a
// StaticImage per "image" (other elements are ignored); only the current page is visible. With
// more than one page Prev and Next show, Prev disabled on the first page and Next on the last.
// A dialog without a "pages" element or without pages does not load.
#include "framework/dialogs/Dialog.h"

#include <vector>

namespace HLF {

class TutorialDialog : public Dialog {
    LLF_OBJECT(TutorialDialog, Dialog)
public:
    TutorialDialog();
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<TutorialDialog>(); }
    // The dialog's attributes, then the pages. Errors: "Error: Can't set dialog properties.",
    // "Error: Can't find <pages> section in TutorialDialog.", "Warning: TutorialDialog doesn't
    // have tutorial pages.".
    bool LoadFromXml(LLF::XmlElement* element) override;
    // The dialog's element with the pages written back as a "pages" element.
    LLF::XmlElement* SaveToXml(LLF::XmlElement* parent) const override;
    // Takes the three buttons that exist, listens to them and lays them out; always true.
    bool IsValid() override;
    bool ReceiveMsg(const LLF::Message& msg) override;

    // The first root element of the file; false when the file does not load.
    virtual bool LoadFromFile(const LLF::WString& path);
    // Removes and deletes every page; false when there were none.
    virtual bool ClearPages();
    // Shows the next or the previous page (nothing past either end).
    virtual void NextPage();
    virtual void PrevPage();
    // Shows, enables and raises the buttons for the current page (needs all three buttons).
    virtual void UpdateButtons();

    int GetPageIndex() const { return page_; }
    size_t GetPagesCount() const { return pages_.size(); }
    Control* GetPage(size_t index) const { return index < pages_.size() ? pages_[index] : nullptr; }

private:
    void ShowPage(int index);

    int page_ = 0;
    // Children of the dialog (not owned here).
    std::vector<Control*> pages_;
    Button* prevButton_ = nullptr;
    Button* nextButton_ = nullptr;
};

} // namespace HLF
