/*
 * Composes the support text and builds the window that holds it in a read-only, scrolling memo
 * above a Close button. The constructor places the controls at fixed bounds, fits the window to
 * them, and only then centres the button and sets the anchors.
 */
#include "supporter/tech_form.h"

#include "platform/stdctrls.h"
#include "supporter/form_fitting.h"

// callHow lands in the middle of a sentence, between "You can call us " and " for any of your
// product questions.", so it must be a phrase without a closing full stop.
std::string BuildSupportText(std::string_view companyName, std::string_view callHow)
{
    std::string text;
    text += "There are several ways to get technical support. First and fastest is to skim the relevant sections "
            "of the manual. However, some questions require personal assistance, and ";
    text += companyName;
    text += " stands ready to provide that help. You can call us ";
    text += callHow;
    text += " for any of your product questions.";
    text += "\r\n\r\n";
    text += "In order to provide the best and fastest support possible, we ask that you be at your computer when "
            "you call, and have the ";
    text += companyName;
    text += " product manual and Dravex CD at hand.";
    return text;
}

TTechForm::TTechForm(TComponent* owner, std::string_view supportText, TNotifyEvent closeClick)
    : TForm(owner)
{
    SetName("TechForm");
    SetCaption("Technical Support");
    SetFormStyle(fsStayOnTop);
    SetPosition(poDefaultPosOnly);

    TechMemo = new TMemo(this);
    TechMemo->SetName("TechMemo");
    TechMemo->SetAccessibleName(Caption());
    TechMemo->SetBounds(8, 8, 305, 89);
    TechMemo->SetReadOnly(true);
    TechMemo->SetScrollBars(ssVertical);
    TechMemo->SetWordWrap(true);
    TechMemo->SetParent(this);
    TechMemo->Lines().SetText(supportText);

    CloseButton = new TButton(this);
    CloseButton->SetName("CloseButton");
    CloseButton->SetParent(this);
    CloseButton->SetBounds(165, 105, 73, 25);
    CloseButton->SetCancel(true);
    CloseButton->SetCaption("Close");
    CloseButton->SetTabOrder(0);
    CloseButton->OnClick = std::move(closeClick);

    FitToControls(*this);

    TechMemo->SetAnchors(akLeft | akTop | akRight | akBottom);
    // Centred only now because the fit may change the client width: at 321, a button 73 wide gets
    // its left edge at (321 - 73) / 2 = 124.
    CloseButton->SetLeft((ClientWidth() - CloseButton->Width()) / 2);
    CloseButton->SetAnchors(akBottom);
}
