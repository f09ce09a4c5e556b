// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/settings.h"

#include <memory>

QSettings& desktop_settings() {
    // Made on first use, after the application object, so that a test's path holds.
    static std::unique_ptr<QSettings> settings;
    if (!settings) settings = std::make_unique<QSettings>(QStringLiteral("brantholm"), QStringLiteral("brantholm"));
    return *settings;
}
