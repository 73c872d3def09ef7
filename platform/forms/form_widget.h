#pragma once

// Platform-internal: the toolkit's window behind a form, with its menu bar
// above the client area. It hands activation, resizes, moves, closing and
// the dialog keys to its form.

#include "platform/forms.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>

class FormWidget : public QWidget {
public:
    explicit FormWidget(TForm* form)
        : m_form(form)
    {
    }

    QMenuBar* MenuBar() const { return m_menuBar; }
    QMenuBar* EnsureMenuBar()
    {
        if (!m_menuBar) {
            m_menuBar = new QMenuBar(this);
            m_menuBar->setNativeMenuBar(false);
            m_menuBar->setFixedHeight(kMenuBarHeight);
            m_menuBar->show();
            LayoutChildren();
        }
        return m_menuBar;
    }
    void DropMenuBar()
    {
        delete m_menuBar;
        m_menuBar = nullptr;
        LayoutChildren();
    }
    int MenuHeight() const { return m_menuBar ? kMenuBarHeight : 0; }
    void SetClient(QWidget* client) { m_client = client; }
    void LayoutChildren()
    {
        int mh = MenuHeight();
        if (m_menuBar)
            m_menuBar->setGeometry(0, 0, width(), mh);
        if (m_client)
            m_client->setGeometry(0, mh, width(), std::max(0, height() - mh));
    }

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::WindowActivate:
            SafeInvoke([this] {
                TWeak<TForm> form = m_form;
                // A window whose controls came after it was shown gives the
                // focus to the first of them once it is active.
                if (!form->ActiveControl())
                    form->SelectNext(nullptr, true);
                if (form)
                    form->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
                if (form)
                    form->Activate();
            });
            break;
        case QEvent::WindowDeactivate:
            SafeInvoke([this] {
                TWeak<TForm> form = m_form;
                form->Perform(WM_ACTIVATE, WA_INACTIVE, 0);
                if (form)
                    form->Deactivate();
            });
            break;
        case QEvent::WindowStateChange:
            SafeInvoke([this] { m_form->WindowStateChanged(); });
            break;
        default:
            break;
        }
        return QWidget::event(event);
    }
    // Tab and Shift+Tab go by the tab order the program set, whichever
    // control of the window has the focus.
    bool focusNextPrevChild(bool next) override
    {
        bool moved = false;
        SafeInvoke([&] {
            // A windowless control's focus is held by its windowed parent.
            TWinControl* active = m_form->ActiveControl();
            TGraphicControl* child = active ? active->FocusedChild() : nullptr;
            moved = m_form->SelectNext(child ? static_cast<TControl*>(child) : active, next);
        });
        return moved;
    }
    void resizeEvent(QResizeEvent*) override
    {
        LayoutChildren();
        m_form->WindowResized(width(), height() - MenuHeight());
    }
    void moveEvent(QMoveEvent*) override { m_form->WindowMoved(); }
    void closeEvent(QCloseEvent* event) override
    {
        // Closing goes through the form, which decides whether to hide.
        event->ignore();
        SafeInvoke([this] { m_form->Close(); });
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && m_form->HandleDialogKey(key)) {
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    TForm* m_form { nullptr };
    QMenuBar* m_menuBar { nullptr };
    QWidget* m_client { nullptr };
};
