/*
 * Supplies the window that board tests run against. BoardWindow builds a form, a two-item menu and
 * an image; a test then adds highlights and panels and usually calls ShowAndPaint before checking
 * state that depends on painting. The pointers it hands out belong to objects created with the
 * form as owner and are not deleted here.
 */
#pragma once

// A small main window with a board image, highlight circles, option panels
// and a menu bar, shown on the headless screen.

#include "board/board_highlight.h"
#include "board/board_image.h"
#include "board/popup_form.h"
#include "board/radio_panel.h"
#include "platform/forms.h"
#include "platform/menus.h"

#include <QCursor>
#include <QTest>

#include <gtest/gtest.h>

inline std::unique_ptr<TBitmap> SolidBitmap(int width, int height, TColor color)
{
    // The size comes first, since the fill covers just the pixels that exist by then.
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(width, height);
    bitmap->Canvas().Brush.Color = color;
    bitmap->Canvas().FillRect(Rect(0, 0, width, height));
    return bitmap;
}

// Alternates the application's queue with Qt's event loop, so work posted by one round is handled
// in a later one. Five rounds wait at least 25 ms; anything on a longer timer needs its own wait.
inline void Pump(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i) {
        Application->ProcessMessages();
        QTest::qWait(5);
    }
}

struct BoardWindow {
    std::unique_ptr<TForm> form;
    TBoardImage* board { nullptr };
    TMainMenu* menu { nullptr };
    TMenuItem* help { nullptr };

    explicit BoardWindow(TColor photo = clBlack)
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetPosition(poDesigned);
        form->SetBounds(0, 0, 1032, 567);
        menu = new TMainMenu(form.get());
        auto* file = new TMenuItem(form.get());
        file->SetCaption("&File");
        menu->Items()->Add(file);
        help = new TMenuItem(form.get());
        help->SetCaption("&Help");
        menu->Items()->Add(help);
        form->SetMenu(menu);
        board = new TBoardImage(form.get());
        // Off centre, so recorded and centred positions differ: centring in 1032 by 567 gives
        // (1032 - 600) / 2 = 216 and (567 - 207) / 2 = 180, a shift of +50 and -54.
        board->SetBounds(166, 234, 600, 207);
        board->SetParent(form.get());
        board->SetAutoSize(false);
        board->SetStretch(true);
        // The picture has the board's own size, so stretching leaves it at one to one.
        TPicture picture;
        picture.SetGraphic(SolidBitmap(600, 207, photo));
        board->SetPicture(picture);
        board->SetMenu(menu);
        // Keep the form's bounds fixed whatever the headless window manager thinks.
        form->SetBounds(0, 0, 1032, 567);
    }

    // The parent is the image, so left and top count from the image's corner; a panel's count from
    // the form's.
    TBoardHighlight* AddHighlight(const char* title, int left, int top, int width = 20, int height = 20,
        THighlightType type = htSettings)
    {
        auto* h = new TBoardHighlight(form.get());
        h->SetBounds(left, top, width, height);
        h->SetParent(board);
        h->SetHighlightType(type);
        h->SetTitle(title);
        return h;
    }

    TRadioPanel* AddPanel(int left, int top, int width, int height)
    {
        auto* panel = new TRadioPanel(form.get());
        panel->SetBounds(left, top, width, height);
        panel->SetParent(form.get());
        return panel;
    }

    void ShowAndPaint()
    {
        form->Show();
        Pump();
        board->Repaint();
        Pump();
    }

    // The caption must match in full, ampersand included; null means there is no such menu.
    TMenuItem* TopLevel(const char* caption) const
    {
        for (int i = 0; i < menu->Items()->Count(); ++i)
            if (menu->Items()->Items(i)->Caption() == caption)
                return menu->Items()->Items(i);
        return nullptr;
    }
};
