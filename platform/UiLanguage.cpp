/*
 * Loads Qt's own Chinese catalogue into a translator owned by the application object, so that
 * object must exist before the call.
 */
#include "platform/UiLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace qz {

bool InstallChineseQtTexts() {
  auto* app = QCoreApplication::instance();
  if (!app) return false;
  auto* t = new QTranslator(app);
  if (!t->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete t;
    return false;
  }
  return QCoreApplication::installTranslator(t);
}

}  // namespace qz
