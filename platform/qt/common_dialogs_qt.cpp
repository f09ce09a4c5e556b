// Message boxes and the file chooser over Qt.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <cstring>

#include "platform/qt/dialog_window.h"
#include "platform/qt/qt_text.h"
#include "platform/window_services.h"

namespace {

// "Tous fichiers (*.*)" / "*.*" pairs as Qt name filters; "*.*" matches every file, as
// on the system the chains come from.
QStringList nameFilters(const char* filter) {
    QStringList out;
    if (!filter) return out;
    for (const char* p = filter; *p;) {
        QString label = fromCp1252(p);
        p += std::strlen(p) + 1;
        if (!*p) break;
        QString patterns = fromCp1252(p);
        p += std::strlen(p) + 1;
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        int paren = label.indexOf(QLatin1Char('('));
        if (paren > 0) label = label.left(paren).trimmed();
        out << QStringLiteral("%1 (%2)").arg(label, patterns);
    }
    return out;
}

}  // namespace

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    ensureApplication();
    QMessageBox box(widgetOf(owner));
    box.setWindowTitle(fromCp1252(caption));
    box.setText(fromCp1252(text));
    box.setTextFormat(Qt::PlainText);
    if ((type & 0xF) == MB_YESNO) {
        QPushButton* yes = box.addButton(QStringLiteral("Oui"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("Non"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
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

BOOL GetOpenFileNameA(OPENFILENAMEA* request) {
    ensureApplication();
    if (!request || !request->lpstrFile || request->nMaxFile == 0) return FALSE;
    QFileDialog chooser(widgetOf(request->hwndOwner));
    // Qt's own chooser: the same everywhere, and one a test can answer.
    chooser.setOption(QFileDialog::DontUseNativeDialog, true);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::AnyFile);
    if (request->lpstrTitle) chooser.setWindowTitle(fromCp1252(request->lpstrTitle));
    QStringList filters = nameFilters(request->lpstrFilter);
    if (!filters.isEmpty()) chooser.setNameFilters(filters);
    // Paths are in the file system's own encoding.
    QString current = QFile::decodeName(request->lpstrFile);
    if (request->lpstrInitialDir && *request->lpstrInitialDir)
        chooser.setDirectory(QFile::decodeName(request->lpstrInitialDir));
    if (!current.isEmpty()) {
        QFileInfo info(current);
        if (info.isAbsolute()) chooser.setDirectory(info.absolutePath());
        chooser.selectFile(info.fileName());
    }
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return FALSE;
    QByteArray path = QFile::encodeName(chooser.selectedFiles().first());
    if (static_cast<DWORD>(path.size()) + 1 > request->nMaxFile) {
        MessageBoxA(request->hwndOwner, CP1252("Le chemin choisi est trop long."), "Erreur", MB_OK);
        return FALSE;
    }
    std::memcpy(request->lpstrFile, path.constData(), static_cast<size_t>(path.size()) + 1);
    return TRUE;
}
