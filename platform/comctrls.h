#pragma once

// Status bars and the rich-text box.

#include "platform/controls.h"
#include "platform/stdctrls.h"

#include <string_view>
#include <vector>

struct TStatusPanel {
    std::string Text;
    int Width { 50 };
    bool Bevel { true };
};

class TStatusBar : public TWinControl {
public:
    DECLARE_CLASS_NAME(TStatusBar)
    explicit TStatusBar(TComponent* owner);

    std::vector<TStatusPanel>& Panels() { return m_panels; }
    void SetPanels(std::vector<TStatusPanel> panels);
    void Paint() override;
    // Its name and value are the text of its panels.
    TAccessibleInfo Describe() const override;

private:
    std::vector<TStatusPanel> m_panels;
};

class TRichEdit : public TWinControl {
public:
    DECLARE_CLASS_NAME(TRichEdit)
    explicit TRichEdit(TComponent* owner);
    ~TRichEdit() override;

    // Replaces the content with an RTF document.
    void LoadRtf(std::string_view rtf);
    // The text as shown, paragraphs joined with CR LF.
    std::string PlainText() const;
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    void SetScrollBars(TScrollStyle scrollStyle);
    void SetColor(TColor color);

private:
    bool m_readOnly { false };
};
