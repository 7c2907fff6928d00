#pragma once

#include "platform/Language.h"

#include <QTranslator>

#include <memory>
#include <vector>

namespace zelvane {

// Installs the translations the windows need in `language`: for English the
// program's own (built in as :/i18n/zelvane_en.qm), for Italian Qt's Italian
// texts of the standard dialogs ("Sì", "Annulla"). The translators stay
// installed while the returned objects live. Call after the application
// object exists.
std::vector<std::unique_ptr<QTranslator>> installTranslators(Language language);

} // namespace zelvane
