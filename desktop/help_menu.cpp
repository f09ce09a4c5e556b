// SPDX-License-Identifier: GPL-3.0-or-later
// Aide: À propos.
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "desktop/desktop_window.h"
#include "desktop/menus.h"
#include "editor/command_line.h"

namespace {

// The libraries the program links, one line each, with the licence under which each is used.
const char* const LIBRARIES[] = {
    "Qt 6 (LGPL 3)",
    "SDL 2 (zlib)",
    "libsndfile (LGPL 2.1 ou ultérieure)",
    "libsoxr (LGPL 2.1 ou ultérieure)",
    "FFTW 3 (GPL 2 ou ultérieure)",
    "eSpeak NG (GPL 3 ou ultérieure)",
};

}  // namespace

namespace {

// Builds the whole text at each call. The version replaces %1 before the library lines are
// appended, so nothing in those lines is taken for a placeholder.
QString about_text() {
    QString text = QString::fromUtf8("brantholm %1\n\n"
                                     "Éditeur de chaînes LPC au format de trames de la puce de synthèse vocale "
                                     "TMS5220 : chaque trame est une ligne de la liste ; ses champs se modifient, "
                                     "les trames se dupliquent ou se suppriment, la chaîne s'écoute par un "
                                     "synthétiseur intégré et s'enregistre.\n\n"
                                     "Logiciel libre sous licence GPL 3 ou ultérieure (GPL-3.0-or-later), "
                                     "sans aucune garantie ; le texte de la licence est dans le fichier LICENSE "
                                     "des sources et dans /usr/share/common-licenses/GPL-3.\n\n"
                                     "Bibliothèques utilisées :")
                       .arg(QString::fromLatin1(BRANTHOLM_VERSION_TEXT));
    // Each entry starts with its own line break, so the list follows the heading directly and the
    // text ends without an empty line.
    for (const char* library : LIBRARIES) text += QStringLiteral("\n  ") + QString::fromUtf8(library);
    return text;
}

}  // namespace

void build_help_menu(QMenu* menu) {
    add_menu_item(menu, {"help.about", QString::fromUtf8("À &propos de brantholm"), {},
                         [] {
                             // The box lives on the stack and exec() returns only once it is
                             // closed, so the refresh that add_menu_item does after `run` waits
                             // until then.
                             QMessageBox box(desktop_window());
                             box.setWindowTitle(QString::fromUtf8("À propos de brantholm"));
                             box.setIcon(QMessageBox::Information);
                             // Set explicitly so that Qt does not guess the format: the line
                             // breaks and indents of about_text() are shown as written.
                             box.setTextFormat(Qt::PlainText);
                             box.setText(about_text());
                             // A button with its own text keeps the same label whatever the
                             // language of Qt's translations.
                             QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
                             box.setDefaultButton(ok);
                             // With the default button above, Enter and Escape both close the box
                             // through this one button.
                             box.setEscapeButton(ok);
                             box.exec();
                         },
                         {}, {}, {}, {}});
}
