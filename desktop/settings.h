// SPDX-License-Identifier: GPL-3.0-or-later
// Settings kept between runs (QSettings, organisation and application "brantholm").
#pragma once

#include <QSettings>

QSettings& desktop_settings();
