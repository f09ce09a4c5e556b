// SPDX-License-Identifier: GPL-3.0-or-later
// Puce: the chip the document is read as (its frame layout and tables), remembered between
// runs, and the conversion of the chain to another chip.
#include <QAction>
#include <QActionGroup>
#include <QInputDialog>
#include <QMenu>
#include <QStringList>
#include <string>

#include "desktop/desktop_window.h"
#include "desktop/menus.h"
#include "desktop/settings.h"
#include "editor/document.h"
#include "editor/editor_shell.h"

namespace {

constexpr const char* CHIP_KEY = CHIP_SETTING;

// The product a chip is best known from, after its name ("&&" shows one "&").
const char* product_hint(ChipId chip) {
    switch (chip) {
        case ChipId::tms5200: return " (TI-99/4A)";
        case ChipId::tms5100: return " (Speak && Spell)";
        default: return "";
    }
}

void choose_chip(ChipId chip) {
    document_set_chip(chip);
    desktop_settings().setValue(CHIP_KEY, QString::fromLatin1(chip_name(document_chip())));
}

// "Convertir pour la puce…": asks for the chip, then moves the chain to it.
void convert_for_chip() {
    QStringList labels;
    int current = 0;
    for (int i = 0; i < CHIP_COUNT; i++) {
        labels << QString::fromLatin1(chip_layout(CHIP_ORDER[i]).label);
        if (CHIP_ORDER[i] == document_chip()) current = i;
    }
    QInputDialog dialog(desktop_window());
    dialog.setObjectName(QStringLiteral("chip_convert_dialog"));
    dialog.setWindowTitle(QString::fromUtf8("Convertir pour la puce"));
    dialog.setLabelText(QString::fromUtf8("Chaque trame est ramenée aux valeurs les plus proches des tables de la "
                                          "puce choisie :"));
    dialog.setComboBoxItems(labels);
    dialog.setComboBoxEditable(false);
    dialog.setTextValue(labels[current]);
    dialog.setOkButtonText(QStringLiteral("Convertir"));
    dialog.setCancelButtonText(QStringLiteral("Annuler"));
    int answer = dialog.exec();
    // The keys go back to the editor's window (Ctrl+Z undoes the conversion at once).
    if (QWidget* window = desktop_window()) window->activateWindow();
    if (answer != QDialog::Accepted) return;
    int chosen = static_cast<int>(labels.indexOf(dialog.textValue()));
    if (chosen < 0 || CHIP_ORDER[chosen] == document_chip()) return;
    if (document_convert_chip(CHIP_ORDER[chosen]))
        desktop_settings().setValue(CHIP_KEY, QString::fromLatin1(chip_name(document_chip())));
}

}  // namespace

void build_chip_menu(QMenu* menu) {
    // The chip remembered from the last run; the window starts with it.
    ChipId remembered = ChipId::tms5220;
    if (chip_from_name(desktop_settings().value(CHIP_KEY).toString().toStdString(), &remembered))
        document_set_chip(remembered);

    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (ChipId chip : CHIP_ORDER) {
        std::string name = std::string("chip.") + chip_name(chip);
        const ChipLayout& layout = chip_layout(chip);
        QString text = QString::fromLatin1(layout.label) + QString::fromUtf8(product_hint(chip)) +
                       QString::fromUtf8(layout.pitch_bits == 5 ? "  (pitch sur 5 bits)" : "  (pitch sur 6 bits)");
        QAction* action = add_menu_item(menu, {name.c_str(), text, {}, [chip] { choose_chip(chip); }, {},
                                               [chip] { return document_chip() == chip; }, {}, {}});
        group->addAction(action);
    }
    menu->addSeparator();
    add_menu_item(menu, {"chip.convert", QString::fromUtf8("&Convertir pour la puce…"), {}, convert_for_chip,
                         [] { return document_is_open(); }, {}, {}, {}});
}
