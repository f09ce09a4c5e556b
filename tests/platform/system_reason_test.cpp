// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/system_reason.h"

// Looks up errno values one by one for their exact French sentence, then puts the C library's own
// wording into longer texts and checks that only that wording changes.
TEST(SystemReason, TheCommonReasonsAreSaidInFrenchWhereverTheyStand) {
    struct Case {
        int error;
        const char* french;
    } cases[] = {
        {ENOENT, "Aucun fichier ou dossier de ce nom"}, {EACCES, "Permission refusée"},
        {EPERM, "Opération non permise"},               {ENOSPC, "Plus de place sur le disque"},
        {EROFS, "Système de fichiers en lecture seule"}, {EISDIR, "C'est un dossier"},
        {ENOTDIR, "Un élément du chemin n'est pas un dossier"}, {EEXIST, "Le fichier existe déjà"},
        {EIO, "Erreur d'entrée-sortie"},               {ENAMETOOLONG, "Nom de fichier trop long"},
        {EMFILE, "Trop de fichiers ouverts"},          {EBUSY, "Périphérique ou ressource occupé"},
        {EDQUOT, "Quota de disque dépassé"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(system_reason_fr(c.error), c.french) << c.error;
        // The English text is taken from strerror at run time, so the test follows the C library
        // it runs on. The copy matters because a later strerror call may reuse its buffer.
        const std::string english = std::strerror(c.error);
        EXPECT_EQ(french_system_reasons("Impossible de lire le fichier\n/tmp/a.lpc\n" + english),
                  "Impossible de lire le fichier\n/tmp/a.lpc\n" + std::string(c.french))
            << english;
        // The reason stands twice here and is followed by more characters, so replacing only the
        // first one, or only one at the end of the text, would fail.
        EXPECT_EQ(french_system_reasons("a.lpc: " + english + " (" + english + ")"),
                  "a.lpc: " + std::string(c.french) + " (" + c.french + ")");
    }
    // Other text, and a reason the table does not hold, stay as they are.
    EXPECT_EQ(french_system_reasons("Aucun périphérique audio utilisable."), "Aucun périphérique audio utilisable.");
    // 0 is no error, so there is no sentence for it.
    EXPECT_EQ(system_reason_fr(0), "");
}
