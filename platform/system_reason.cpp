// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_reason.h"

#include <cerrno>
#include <cstring>

namespace {

// Pairs errno values with French wordings and uses the pairs in two ways: looking up one code, or
// rewriting English reasons inside a longer text. The English side is not stored but asked of
// strerror, so it matches the C library's own wording.
struct Reason {
    int error;
    const char* french;  // UTF-8
};

// The reasons a user meets opening, saving and recording.
constexpr Reason REASONS[] = {
    {ENOENT, "Aucun fichier ou dossier de ce nom"},
    {EACCES, "Permission refusée"},
    {EPERM, "Opération non permise"},
    {ENOSPC, "Plus de place sur le disque"},
    {EROFS, "Système de fichiers en lecture seule"},
    {EISDIR, "C'est un dossier"},
    {ENOTDIR, "Un élément du chemin n'est pas un dossier"},
    {EEXIST, "Le fichier existe déjà"},
    {EIO, "Erreur d'entrée-sortie"},
    {ENAMETOOLONG, "Nom de fichier trop long"},
    {EMFILE, "Trop de fichiers ouverts"},
    {ENFILE, "Trop de fichiers ouverts sur le système"},
    {EBUSY, "Périphérique ou ressource occupé"},
    {EDQUOT, "Quota de disque dépassé"},
    {EFBIG, "Fichier trop grand"},
    {ETXTBSY, "Fichier occupé"},
    {ELOOP, "Trop de liens symboliques"},
    {EXDEV, "Lien entre périphériques différents"},
    {EAGAIN, "Ressource temporairement indisponible"},
    {ENOMEM, "Mémoire insuffisante"},
    {ENODEV, "Aucun périphérique de ce type"},
    {ENXIO, "Aucun périphérique ou adresse de ce type"},
    {EINVAL, "Argument invalide"},
};

}  // namespace

std::string system_reason_fr(int error) {
    for (const Reason& r : REASONS)
        if (r.error == error) return r.french;
    return {};
}

std::string french_system_reasons(std::string_view text) {
    std::string out(text);
    for (const Reason& r : REASONS) {
        const std::string english = std::strerror(r.error);
        // An empty needle is found at every position, so the loop below would insert text without
        // end.
        if (english.empty()) continue;
        // The search resumes behind the inserted French: in "open: Permission denied" the match at
        // 6 becomes 19 bytes of UTF-8, so the next search starts at 25.
        for (size_t at = out.find(english); at != std::string::npos; at = out.find(english, at + std::strlen(r.french)))
            out.replace(at, english.size(), r.french);
    }
    return out;
}
