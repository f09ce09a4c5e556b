// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog built from a template: its controls, their identifiers, the dialog procedure
// and its timers. Dialog units become pixels through the dialog font's average character
// width (a quarter of it per unit) and height (an eighth).
//
// The controls sit in one body widget of the template's size, the only item of the
// dialog's layout: a menu bar can be set above it and other views added around it.
#pragma once

#include <QDialog>
#include <QFont>
#include <map>

#include "platform/window_services.h"

class QTimer;
class QVBoxLayout;

class DialogWindow final : public QDialog {
    Q_OBJECT
  public:
    DialogWindow(const DialogTemplate& dialog, DLGPROC proc);

    HWND handle() { return reinterpret_cast<HWND>(static_cast<QWidget*>(this)); }
    QWidget* control(int id) const;
    // The widget that holds the template's controls.
    QWidget* body() const { return m_body; }
    QVBoxLayout* frameLayout() const { return m_layout; }
    int controlId(const QWidget* control) const;
    INT_PTR send(UINT message, WPARAM wparam, LPARAM lparam);
    void startTimer(UINT_PTR id, UINT milliseconds);
    bool stopTimer(UINT_PTR id);
    void end(INT_PTR result);
    INT_PTR endResult() const { return m_result; }
    bool ended() const { return m_ended; }
    const QFont& dialogFont() const { return m_font; }
    QRect toPixels(int x, int y, int cx, int cy) const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void build(const DialogTemplate& dialog);
    QFont fixedFont(const DialogTemplate& dialog);
    void command(int id, WORD notification, QWidget* from);

    DLGPROC m_proc;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QFont m_font;
    QFont m_fixed;
    bool m_fixedReady = false;
    double m_unitX = 1.5, m_unitY = 1.625;
    std::map<int, QWidget*> m_controls;
    std::map<UINT_PTR, QTimer*> m_timers;
    INT_PTR m_result = 0;
    bool m_ended = false;
    int m_inside = 0;  // the procedure is running
};

// Creates the application object on first use, with Qt's own texts (buttons of the
// chooser and of message boxes) in French, the language of every text of the program.
void ensureApplication();

// The dialog a handle belongs to (the dialog itself or one of its controls), or null.
DialogWindow* dialogOf(HWND window);
QWidget* widgetOf(HWND window);
