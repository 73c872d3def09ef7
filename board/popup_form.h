#pragma once

// The small floating window of a highlight group: the group's radio panel,
// a memo with its explanation, Previous / Next / Done and a status bar.

#include "platform/forms.h"

class TBoardHighlight;
class TStatusBar;

class TPopupForm : public TForm {
public:
    DECLARE_CLASS_NAME(TPopupForm)
    explicit TPopupForm(TComponent* owner);

    TStatusBar* PopupStatus() const { return m_popupStatus; }
    TBoardHighlight* Highlight() const { return m_highlight; }
    void SetHighlight(TBoardHighlight* highlight) { m_highlight = highlight; }
    bool CloseOnLeave() const { return m_closeOnLeave; }
    void SetCloseOnLeave(bool value) { m_closeOnLeave = value; }

    void WndProc(TMessage& message) override;

private:
    friend class TBoardHighlight;
    TWeak<TStatusBar> m_popupStatus;
    TWeak<TBoardHighlight> m_highlight;
    bool m_closeOnLeave { false };
};
