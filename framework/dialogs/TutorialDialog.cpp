/*
 * Builds a paged tutorial dialog from XML. LoadFromXml turns each "page" element into a hidden,
 * non-rendered child control holding labels and images, keeps those children in pages_ and shows
 * the first one. ShowPage hides the current page and shows the clamped target, and NextPage and
 * PrevPage pair it with UpdateButtons so the Prev and Next buttons follow page_. UpdateButtons
 * does nothing until IsValid has found all three buttons. SaveToXml rebuilds the "pages" element
 * from the same children.
 */
#include "framework/dialogs/TutorialDialog.h"

#include "engine/core/Log.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/XmlDocEx.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Label.h"
#include "framework/widgets/StaticImage.h"

#include <algorithm>
#include <memory>

namespace HLF {

using LLF::WString;
using LLF::XmlElement;

TutorialDialog::TutorialDialog() {
    SetTypeName(u"tutorialdlg");
}

bool TutorialDialog::LoadFromXml(XmlElement* element) {
    LLF::Log& log = LLF::Log::GetInstance();
    // Earlier pages are removed first, so loading twice does not stack a second set of pages on
    // the dialog.
    ClearPages();
    if (!Dialog::LoadFromXml(element)) {
        log.PrintLine(u"Error: Can't set dialog properties.");
        return false;
    }
    XmlElement* pages = element->FindChild(u"pages");
    if (!pages) {
        log.PrintLine(u"Error: Can't find <pages> section in TutorialDialog.");
        return false;
    }
    for (XmlElement* pageElement : pages->Children()) {
        if (pageElement->IsComment() || pageElement->GetName() != u"page")
            continue;
        auto page = std::make_unique<Control>();
        // Pages are only containers: not rendered themselves, sized to the dialog so items are
        // placed against the dialog's area, and hidden until ShowPage picks one.
        page->SetRenderable(false);
        page->SetSize(GetSize());
        page->SetVisible(false);
        for (XmlElement* item : pageElement->Children()) {
            std::unique_ptr<Control> made;
            if (item->IsComment())
                continue;
            if (item->GetName() == u"text")
                made = std::make_unique<Label>();
            else if (item->GetName() == u"image")
                made = std::make_unique<StaticImage>();
            else
                continue;
            made->LoadFromXml(item);
            page->AddChild(std::move(made));
        }
        // When AddChild returns null the page is not recorded, so pages_ only ever holds children
        // of this dialog.
        if (Control* added = AddChild(std::move(page)))
            pages_.push_back(added);
    }
    page_ = 0;
    if (pages_.empty()) {
        log.PrintLine(u"Warning: TutorialDialog doesn't have tutorial pages.");
        return false;
    }
    // If LoadFromXml runs before IsValid has found the buttons, UpdateButtons returns at once and
    // IsValid lays them out later.
    ShowPage(0);
    UpdateButtons();
    return true;
}

XmlElement* TutorialDialog::SaveToXml(XmlElement* parent) const {
    XmlElement* e = Dialog::SaveToXml(parent);
    if (!e)
        return nullptr;
    // Every child wrote one element, in child order: the pages go into "pages" instead.
    if (e->GetChildCount() == GetChildsCount())
        for (size_t i = GetChildsCount(); i-- > 0;)
            if (std::find(pages_.begin(), pages_.end(), GetChild(i)) != pages_.end())
                e->RemoveChildAt(i);
    // Each page goes back as a "page" element whose items save themselves and are renamed "text"
    // for labels and "image" for anything else, matching what LoadFromXml reads.
    XmlElement* pages = e->AddChild(u"pages");
    for (const Control* page : pages_) {
        XmlElement* pageElement = pages->AddChild(u"page");
        for (size_t i = 0; i < page->GetChildsCount(); ++i) {
            const Control* item = page->GetChild(i);
            if (XmlElement* itemElement = item->SaveToXml(pageElement))
                itemElement->SetName(item->Is<Label>() ? u"text" : u"image");
        }
    }
    return e;
}

bool TutorialDialog::LoadFromFile(const WString& path) {
    XmlDocEx doc;
    if (!doc.Load(path))
        return false;
    XmlElement* root = doc.GetFirstRootElement();
    return root && LoadFromXml(root);
}

bool TutorialDialog::ClearPages() {
    // Returns false when there is nothing to remove, so a caller can tell whether an earlier load
    // left pages.
    if (pages_.empty())
        return false;
    for (Control* page : pages_)
        RemoveChild(page);
    pages_.clear();
    page_ = 0;
    return true;
}

void TutorialDialog::ShowPage(int index) {
    if (pages_.empty())
        return;
    // GetPage bounds-checks page_, so an index that is out of range simply skips the hiding step.
    if (Control* current = GetPage(size_t(page_)))
        current->SetVisible(false);
    // Out-of-range requests land on the nearest end: with 3 pages, NextPage on page 2 asks for 3
    // and stays on 2, and PrevPage on page 0 asks for -1 and stays on 0.
    page_ = std::clamp(index, 0, int(pages_.size()) - 1);
    pages_[size_t(page_)]->SetVisible(true);
}

void TutorialDialog::NextPage() {
    ShowPage(page_ + 1);
    UpdateButtons();
}

void TutorialDialog::PrevPage() {
    ShowPage(page_ - 1);
    UpdateButtons();
}

void TutorialDialog::UpdateButtons() {
    Button* ok = GetOkButton();
    if (!ok || !prevButton_ || !nextButton_)
        return;
    // With a single page both arrows are hidden. The enabled state still follows page_: with 3
    // pages at index 2, Prev is enabled and Next disabled.
    const bool several = pages_.size() > 1;
    prevButton_->SetVisible(several);
    nextButton_->SetVisible(several);
    prevButton_->SetEnabled(page_ > 0);
    nextButton_->SetEnabled(page_ + 1 < int(pages_.size()));
    // The pages are added after Dialog::LoadFromXml has created the dialog's own children, so
    // raising the buttons keeps them above the visible page.
    prevButton_->BringToFront();
    nextButton_->BringToFront();
    ok->BringToFront();
}

bool TutorialDialog::IsValid() {
    // The OK button is the dialog's too, so Enter closes the tutorial; there is no Cancel.
    SetOkButton(static_cast<Button*>(OptionalChild(u"OkButton", "Button")));
    prevButton_ = static_cast<Button*>(OptionalChild(u"PrevButton", "Button"));
    nextButton_ = static_cast<Button*>(OptionalChild(u"NextButton", "Button"));
    // Both arrows start disabled, and UpdateButtons enables them only once all three buttons
    // exist.
    for (Button* b : {prevButton_, nextButton_})
        if (b)
            b->SetEnabled(false);
    ListenTo({GetOkButton(), prevButton_, nextButton_});
    UpdateButtons();
    return true;
}

bool TutorialDialog::ReceiveMsg(const LLF::Message& msg) {
    // Prev and Next are handled here. Everything else, OK included, goes to Dialog::ReceiveMsg.
    if (IsMsg(msg, nextButton_, ButtonMsg::Clicked)) {
        NextPage();
        return true;
    }
    if (IsMsg(msg, prevButton_, ButtonMsg::Clicked)) {
        PrevPage();
        return true;
    }
    return Dialog::ReceiveMsg(msg);
}

} // namespace HLF
