/*
 * Builds and runs the small window that shows a highlight's radio panel, its explanation and its
 * buttons. ShowPopup brings an existing popup forward or builds a new one: it sizes the window,
 * moves the panel in, places the window, adds the remaining controls and shows it. Messages come
 * back through WndProc, which tells the highlight about activation and closes the popup when the
 * pointer has left it. That path and the Done button both end in Close, and PopupClosed then
 * resets the pointer watch and the lit state.
 */
#include "board/popup_form.h"

#include "board/board_highlight.h"
#include "board/board_image.h"
#include "board/radio_panel.h"
#include "platform/comctrls.h"
#include "platform/stdctrls.h"

#include <algorithm>

TPopupForm::TPopupForm(TComponent* owner)
    : TForm(owner)
{
}

void TPopupForm::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_ACTIVATE:
        if (TBoardHighlight* highlight = m_highlight)
            highlight->SetPopupActive(message.WParam != WA_INACTIVE, true);
        // Zero is the answer for a handled WM_ACTIVATE. Neither this case nor the next one passes
        // its message on to TForm.
        message.Result = 0;
        break;
    case CM_MOUSELEAVE:
        // The outer rectangle is the one the window manager really drew.
        if (m_closeOnLeave && !FrameRect().Contains(CursorPos()))
            Close();
        break;
    default:
        TForm::WndProc(message);
        break;
    }
}

void TBoardHighlight::ShowPopup()
{
    if (TPopupForm* popup = m_popup) {
        // A popup that was hidden starts unheld again; one still on the screen keeps its state.
        if (!popup->Visible())
            m_held = false;
        popup->BringToFront();
        WatchPointer();
        return;
    }
    // Another member of the group may own the group's popup already.
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TForm* form = Screen->Forms(i);
        if (form->Caption() == m_captionText && form->Tag() == m_highlightType)
            return;
    }

    auto* popup = new TPopupForm(this);
    m_popup = popup;
    popup->SetHighlight(this);
    popup->SetAutoScroll(false);
    popup->SetBorderStyle(bsSizeToolWin);
    popup->SetFormStyle(fsStayOnTop);
    m_held = false;

    TRadioPanel* panel = m_radioPanel;
    int memoHeight = 58, panelLeft = 0, panelTop = 0;
    if (panel) {
        memoHeight = panel->MemoHeight();
        popup->OnActivate = panel->OnActivate;
        popup->OnDeactivate = panel->OnDeactivate;
        // Read before the panel is moved to 0, 0, because the popup's own place is worked out from
        // these further down.
        panelLeft = panel->Left();
        panelTop = panel->Top();
        panel->SetBounds(0, 0, panel->Width(), panel->Height());
        panel->SetVisible(true);
        // The 51 leaves room for the buttons and the status bar. A panel 100 high with a memo of
        // 58 gives a client height of 209: the memo runs from 101 to 159, the buttons from 165 to
        // 190 and the status bar from 190 to 209.
        popup->SetClientSize(panel->Width(), panel->Height() + memoHeight + 51);
        panel->SetParent(popup);
        panel->SetAnchors(panel->FinalAnchors());
        panel->SetInPopup(true);
        // The panel takes the focus as the window opens; a screen reader names
        // it after the option.
        if (panel->AccessibleName().empty())
            panel->SetAccessibleName(m_captionText);
    } else {
        popup->SetBounds(popup->Left(), popup->Top(), 194, 141);
    }

    popup->SetCaption(m_captionText);
    popup->SetBounds(popup->Left(), popup->Top(), std::max(194, popup->Width()), std::max(122, popup->Height()));
    // The size reached so far becomes the smallest one allowed, so this has to follow the sizing
    // above; the controls below are laid out for that size.
    popup->Constraints().MinWidth = popup->Width();
    popup->Constraints().MinHeight = popup->Height();
    popup->ApplyConstraints();
    // Caption and tag together are what the search through Screen's forms compares, so both must
    // be set for other members of the group to find this popup.
    popup->SetTag(m_highlightType);
    popup->SetPosition(poDesigned);

    // With a panel, the popup goes where the panel stood on the main window,
    // moved as far as the board image moved when it centred itself.
    TWinControl* board = Parent();
    int a = 0, b = 0;
    // The class name is checked before the cast. With a board designed at left 10 and now at 60,
    // and a panel at 300, a is -290 and the popup goes to 350, moved by the same 50.
    if (board && board->ClassNameIs("TBoardImage")) {
        auto* image = static_cast<TBoardImage*>(board);
        a = image->DesignedLeft() - panelLeft;
        b = image->DesignedTop() - panelTop;
    }
    // Without a panel the popup lines up with the board's left edge, 38 below its bottom.
    if (!panel) {
        a = 0;
        b = -((board ? board->Height() : 0) + 38);
    }
    int boardLeft = board ? board->Left() : 0, boardTop = board ? board->Top() : 0;
    popup->SetBounds(boardLeft - a, boardTop - b, popup->Width(), popup->Height());

    popup->OnClose = TCloseEvent(this, &TBoardHighlight::PopupClosed);

    // Taken once the size is final, since the controls are placed from the right and bottom edges.
    // A client width of 194 puts the three buttons at 6, 68 and 130.
    const int cw = popup->ClientWidth(), ch = popup->ClientHeight();
    auto* status = new TStatusBar(popup);
    status->SetName("PopupStatus");
    status->SetPanels({ TStatusPanel { "", 50, false, "" } });
    status->SetBounds(0, ch - 19, cw, 19);
    status->SetAnchors(akLeft | akRight | akBottom);
    status->SetParent(popup);
    popup->m_popupStatus = status;

    auto addButton = [&](const char* name, const char* caption, int left, TAnchors anchors, void (TBoardHighlight::*handler)(TObject*)) {
        auto* button = new TButton(popup);
        button->SetName(name);
        button->SetCaption(caption);
        button->SetBounds(left, ch - 44, 58, 25);
        button->SetAnchors(anchors);
        button->OnClick = TNotifyEvent(this, handler);
        button->SetParent(popup);
        return button;
    };
    addButton("PreviousButton", "Previous", 6, akLeft | akBottom, &TBoardHighlight::PreviousClick);
    addButton("NextButton", "Next", (cw - 58) / 2, akBottom, &TBoardHighlight::NextClick);
    TButton* done = addButton("DoneButton", "Done", cw - 64, akRight | akBottom, &TBoardHighlight::DoneClick);

    auto* memo = new TMemo(popup);
    memo->SetName("StatusMemo");
    memo->SetAccessibleName("Explanation");
    memo->SetReadOnly(true);
    memo->SetScrollBars(ssVertical);
    memo->SetBounds(6, ch - 50 - memoHeight, cw - 12, memoHeight);
    memo->SetAnchors(akLeft | akTop | akRight | akBottom);
    memo->SetParent(popup);
    // Tab reads the window from the top: the option's controls, its
    // explanation, then the buttons.
    memo->SetTabOrder(panel ? 1 : 0);
    if (panel)
        memo->Lines().Assign(panel->Lines());

    // Keep the popup on the screen.
    int left = popup->Left(), top = popup->Top();
    // A popup 200 wide at left 900 on a screen 1024 wide moves to 824.
    if (left < 0)
        left = 0;
    else if (left + popup->Width() > Screen->Width())
        left = Screen->Width() - popup->Width();
    if (top < 0)
        top = 0;
    else if (top + popup->Height() > Screen->Height())
        top = Screen->Height() - popup->Height();
    popup->SetBounds(left, top, popup->Width(), popup->Height());

    // Show comes first: WatchPointer looks at Visible, and a control in a hidden window cannot
    // take the focus.
    popup->Show();
    WatchPointer();
    if (panel)
        panel->SetFocus();
    else
        done->SetFocus();
}

// Works the watch out afresh from the present state, so it has to be called again after a change
// to that state. A held popup is still watched while CloseOnLeave is set.
void TBoardHighlight::WatchPointer()
{
    // Peek and Followed close when the pointer goes; Held open does not.
    if (TPopupForm* popup = m_popup)
        popup->SetPointerWatch(popup->Visible() && (!m_held || popup->CloseOnLeave()));
}

void TBoardHighlight::PopupClosed(TObject*, TCloseAction&)
{
    CheckMenuItem(false);
    // m_popup keeps its value here, so ShowPopup can meet the same popup again; clearing both
    // flags stops an old leave rule from carrying over.
    if (TPopupForm* popup = m_popup) {
        popup->SetCloseOnLeave(false);
        popup->SetPointerWatch(false);
    }
    ClearLit();
    ForEachGroupMember([](TBoardHighlight* member) { member->ClearLit(); });
}

void TBoardHighlight::DoneClick(TObject*)
{
    if (TPopupForm* popup = m_popup)
        popup->Close();
}
