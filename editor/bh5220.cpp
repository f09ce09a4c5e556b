// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bh5220.h"

#include "platform/cp1252.h"

namespace {

// Lays out the editor's single dialog as a constant table: each entry gives an identifier, a kind
// of control, a text, a rectangle and a style. Two macros generate the repeated entries for the
// frame's fields, and the template at the end ties the table to the window's size, font and style.
// The identifiers come from the header, where a field's number is added to a base, so the order of
// the fields here has to agree with that numbering.
constexpr DWORD EDIT = WS_BORDER;
constexpr DWORD NONE = 0;

// x of the "+1" and "-1" buttons of field f.
constexpr int field_button_x(int f) { return f == 0 ? 32 : f == 1 ? 46 : f == 2 ? 60 : 77 + 12 * (f - 3); }

// Makes two entries, the raising button at y 57 and the lowering one at y 75, above and below the
// edits at y 64. Field 12 gets x = 77 + 12 * 9 = 185 and the identifiers 410 and 510.
#define FIELD_BUTTONS(f)                                                                         \
    {ID_FIELD_UP + (f), ControlKind::PushButton, "", field_button_x(f), 57, 8, 6, NONE},         \
    {ID_FIELD_DOWN + (f), ControlKind::PushButton, "", field_button_x(f), 75, 8, 6, NONE}

// Here i runs from 1 to 10 and matches field i + 2. K_EDIT(10) has identifier 810 and x = 75 + 12
// * 9 = 183; its 12-wide box starts 2 units left of the 8-wide buttons of field 12, which centres
// them on it. Change the 12-unit step here and in field_button_x together.
#define K_EDIT(i) {ID_K_BASE + (i), ControlKind::Edit, "", 75 + 12 * ((i) - 1), 64, 12, 10, EDIT}

const DialogItem items[] = {
    {ID_NONE, ControlKind::GroupBox, "Fichier LPC", 5, 5, 335, 50, NONE},
    {ID_PATH, ControlKind::Edit, "", 10, 20, 325, 10, EDIT | ES_AUTOHSCROLL | ES_READONLY},
    {ID_BROWSE, ControlKind::PushButton, "Parcourir...", 280, 37, 55, 10, NONE},
    {ID_LOOP, ControlKind::AutoCheckBox, "Jouer en boucle", 10, 32, 75, 10, NONE},
    {ID_HIGH_RATE, ControlKind::AutoCheckBox, CP1252("Plus aigü (10 kHz)"), 10, 42, 75, 10, NONE},
    {ID_VOLUME_LABEL, ControlKind::Static, "Volume", 95, 37, 25, 10, NONE},
    {ID_VOLUME_DOWN, ControlKind::PushButton, "<", 125, 37, 12, 10, NONE},
    {ID_VOLUME_UP, ControlKind::PushButton, ">", 198, 37, 12, 10, NONE},
    {ID_VOLUME_BAR, ControlKind::Edit, "", 140, 37, 55, 10, EDIT | WS_DISABLED},
    {ID_NONE, ControlKind::Static, "Fichier:", 205, 58, 35, 8, NONE},
    {ID_LOAD, ControlKind::PushButton, "Charger", 231, 57, 30, 10, NONE},
    {ID_APPEND, ControlKind::PushButton, CP1252("Ajouter à la suite"), 265, 57, 74, 10, NONE},
    {ID_NONE, ControlKind::Static, "Trame:", 205, 70, 35, 8, NONE},
    {ID_MODIFY, ControlKind::PushButton, "Modifier", 231, 69, 30, 10, NONE},
    {ID_DUPLICATE, ControlKind::PushButton, "Dupliquer", 265, 69, 35, 10, NONE},
    {ID_DELETE, ControlKind::PushButton, "Supprimer", 304, 69, 35, 10, NONE},
    {ID_NONE, ControlKind::Static, "Global:", 205, 82, 35, 8, NONE},
    {ID_ENERGY_UP, ControlKind::PushButton, "Energie +1", 231, 81, 52, 10, NONE},
    {ID_ENERGY_DOWN, ControlKind::PushButton, "Energie -1", 288, 81, 52, 10, NONE},
    {ID_NONE, ControlKind::Static, "+1 -->", 12, 56, 20, 8, NONE},
    {ID_NONE, ControlKind::Static, " -1 -->", 12, 74, 20, 8, NONE},
    {ID_NONE, ControlKind::Static, "trame ener  rep pitch  k1  k2  k3  k4  k5  k6  k7  k8  k9 k10", 9, 83, 195, 10,
     NONE, ItemFont::Fixed},
    FIELD_BUTTONS(0), FIELD_BUTTONS(1), FIELD_BUTTONS(2), FIELD_BUTTONS(3), FIELD_BUTTONS(4),
    FIELD_BUTTONS(5), FIELD_BUTTONS(6), FIELD_BUTTONS(7), FIELD_BUTTONS(8), FIELD_BUTTONS(9),
    FIELD_BUTTONS(10), FIELD_BUTTONS(11), FIELD_BUTTONS(12),
    {ID_FRAME_NUMBER, ControlKind::Static, " ", 10, 65, 20, 10, NONE},
    {ID_ENERGY, ControlKind::Edit, "", 30, 64, 12, 10, EDIT},
    {ID_REPEAT, ControlKind::Edit, "", 46, 64, 8, 10, EDIT},
    {ID_PITCH, ControlKind::Edit, "", 58, 64, 12, 10, EDIT},
    K_EDIT(1), K_EDIT(2), K_EDIT(3), K_EDIT(4), K_EDIT(5), K_EDIT(6), K_EDIT(7), K_EDIT(8), K_EDIT(9), K_EDIT(10),
    {ID_FRAME_LIST, ControlKind::ListBox, "", 5, 95, 335, 250, WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY,
     ItemFont::Fixed},
    {ID_QUIT, ControlKind::DefPushButton, "Quitter brantholm", 5, 345, 105, 15, NONE},
    {ID_SAVE, ControlKind::DefPushButton, CP1252("Enregistrer la chaîne LPC"), 115, 345, 115, 15, NONE},
    {ID_PLAY, ControlKind::DefPushButton, CP1252("Jouer la chaîne LPC"), 235, 345, 105, 15, NONE},
};

}  // namespace

// The header's extern declaration gives this constant external linkage, which a namespace-scope
// const lacks by default. The count is computed from the array, so adding a control needs no
// change here.
const DialogTemplate bh5220 = {
    "bh5220",
    30, 20, 345, 365,
    "MS Sans Serif", 8,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    " ",
    items,
    static_cast<int>(sizeof items / sizeof items[0]),
};
