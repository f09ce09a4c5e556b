// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes and the file chooser over Qt.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <cstring>

#include "platform/qt/chooser_title.h"
#include "platform/system_reason.h"
#include "platform/qt/dialog_window.h"
#include "platform/qt/qt_text.h"
#include "platform/window_services.h"

namespace {

// "Tous fichiers (*.*)" / "*.*" pairs as Qt name filters; "*.*" matches every file, as
// on the system the chains come from.
QStringList nameFilters(const char* filter) {
    QStringList out;
    if (!filter) return out;
    // The filter is a run of zero-terminated strings, label then patterns, closed by an empty
    // string. Each round steps over two of them; a label with no patterns after it is dropped.
    for (const char* p = filter; *p;) {
        QString label = fromCp1252(p);
        p += std::strlen(p) + 1;
        if (!*p) break;
        QString patterns = fromCp1252(p);
        p += std::strlen(p) + 1;
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses, so the label's own are cut off first: "Sons
        // (*.wav;*.aif)" with "*.wav;*.aif" becomes "Sons (*.wav *.aif)". A label that starts with
        // a parenthesis is kept whole.
        int paren = label.indexOf(QLatin1Char('('));
        if (paren > 0) label = label.left(paren).trimmed();
        out << QStringLiteral("%1 (%2)").arg(label, patterns);
    }
    return out;
}

// An icon asked for in the type wins; without one, yes/no buttons make it a question, and only
// then does the caption decide, with the information icon as the last resort.
QMessageBox::Icon iconOf(UINT type, const char* caption) {
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: break;
    }
    UINT buttons = type & 0xF;
    if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) return QMessageBox::Question;
    QString title = fromCp1252(caption);
    if (title == QStringLiteral("Erreur")) return QMessageBox::Critical;
    if (title == QStringLiteral("Attention")) return QMessageBox::Warning;
    return QMessageBox::Information;
}

void prepare(QMessageBox& box, const char* text, const char* caption, UINT type) {
    box.setWindowTitle(fromCp1252(caption));
    // The system's reasons a text carries are said in French, as the rest of it.
    box.setText(QString::fromStdString(french_system_reasons(cp1252_to_utf8(text ? text : ""))));
    // Plain text keeps Qt from guessing that a message or a path with angle brackets in it is rich
    // text.
    box.setTextFormat(Qt::PlainText);
    box.setIcon(iconOf(type, caption));
}

QString command_title;  // the title of the running command's choosers

// Shared by the open and save choosers. lpstrFile is both input (the name proposed) and output
// (the path chosen); on each FALSE return the request is left as it was.
BOOL chooseFile(OPENFILENAMEA* request, bool saving) {
    ensureApplication();
    if (!request || !request->lpstrFile || request->nMaxFile == 0) return FALSE;
    QFileDialog chooser(widgetOf(request->hwndOwner));
    // Qt's own chooser: the same everywhere, and one a test can answer.
    chooser.setOption(QFileDialog::DontUseNativeDialog, true);
    chooser.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile also accepts a name that does not exist yet, which saving needs; when opening, the
    // caller therefore has to cope with a missing file.
    chooser.setFileMode(QFileDialog::AnyFile);
    // Qt asks before overwriting unless told not to, hence the inverted test of the flag.
    if (saving) chooser.setOption(QFileDialog::DontConfirmOverwrite, (request->Flags & OFN_OVERWRITEPROMPT) == 0);
    // The caller's own title goes before the running command's; with neither, Qt's default title
    // stays.
    if (request->lpstrTitle) chooser.setWindowTitle(fromCp1252(request->lpstrTitle));
    else if (!command_title.isEmpty()) chooser.setWindowTitle(command_title);
    QStringList filters = nameFilters(request->lpstrFilter);
    if (!filters.isEmpty()) chooser.setNameFilters(filters);
    // nFilterIndex counts the filters from 1, as on the system the chooser comes from.
    if (request->nFilterIndex >= 1 && request->nFilterIndex <= static_cast<DWORD>(filters.size()))
        chooser.selectNameFilter(filters.at(static_cast<int>(request->nFilterIndex) - 1));
    // Paths are in the file system's own encoding.
    QString current = QFile::decodeName(request->lpstrFile);
    if (request->lpstrInitialDir && *request->lpstrInitialDir)
        chooser.setDirectory(QFile::decodeName(request->lpstrInitialDir));
    // Comes after the initial directory on purpose: an absolute proposed path replaces that
    // directory with its own, while a bare name is selected inside it.
    if (!current.isEmpty()) {
        QFileInfo info(current);
        if (info.isAbsolute()) chooser.setDirectory(info.absolutePath());
        chooser.selectFile(info.fileName());
    }
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return FALSE;
    QByteArray path = QFile::encodeName(chooser.selectedFiles().first());
    // The terminator counts too: a path of 259 bytes just fits when nMaxFile is 260. The test
    // stands before the copy, so the caller's buffer is never partly written.
    if (static_cast<DWORD>(path.size()) + 1 > request->nMaxFile) {
        MessageBoxA(request->hwndOwner, CP1252("Le chemin choisi est trop long."), "Erreur", MB_OK);
        return FALSE;
    }
    // QByteArray keeps a zero byte after its data, so size + 1 bytes copy the path and its
    // terminator together.
    std::memcpy(request->lpstrFile, path.constData(), static_cast<size_t>(path.size()) + 1);
    // Hands back the filter in use, counted from 1; if the selected one is not in the list,
    // indexOf gives -1 and the index becomes 0.
    if (!filters.isEmpty()) request->nFilterIndex = static_cast<DWORD>(filters.indexOf(chooser.selectedNameFilter()) + 1);
    return TRUE;
}

}  // namespace

void chooser_title_for_next(const QString& title) { command_title = title; }

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    ensureApplication();
    QMessageBox box(widgetOf(owner));
    prepare(box, text, caption, type);
    if ((type & 0xF) == MB_YESNO) {
        QPushButton* yes = box.addButton(QStringLiteral("Oui"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("Non"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        // Escape and the close box answer No, so a dismissed question never counts as a yes.
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? IDYES : IDNO;
    }
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return IDOK;
}

// A three-way question with the caller's own button labels. The answer is found by comparing
// button pointers, so the labels can be any text without affecting the result.
int MessageBoxChoiceA(HWND owner, const char* text, const char* caption, const char* yes, const char* no,
                      const char* cancel) {
    ensureApplication();
    QMessageBox box(widgetOf(owner));
    // The type carries no icon bits, so iconOf picks the question icon from the button set,
    // whatever the caption.
    prepare(box, text, caption, MB_YESNOCANCEL);
    QPushButton* first = box.addButton(fromCp1252(yes), QMessageBox::AcceptRole);
    QPushButton* second = box.addButton(fromCp1252(no), QMessageBox::DestructiveRole);
    QPushButton* third = box.addButton(fromCp1252(cancel), QMessageBox::RejectRole);
    box.setDefaultButton(first);
    // Escape and the close box press the third button, which falls through to IDCANCEL below.
    box.setEscapeButton(third);
    box.exec();
    if (box.clickedButton() == first) return IDYES;
    if (box.clickedButton() == second) return IDNO;
    return IDCANCEL;
}

BOOL GetOpenFileNameA(OPENFILENAMEA* request) { return chooseFile(request, false); }

BOOL GetSaveFileNameA(OPENFILENAMEA* request) { return chooseFile(request, true); }
