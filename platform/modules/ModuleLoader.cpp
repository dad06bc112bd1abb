/*
 * Turns the *.module INI files of a folder into descriptions, then opens the library that one
 * description names. Reading opens no library: keys a file omits get defaults, so loadModule works
 * from the description alone. Loading goes through three checks in order, and the first that fails
 * returns its own Failure and a user text instead of throwing.
 */
#include "platform/modules/ModuleLoader.h"

#include <QDir>
#include <QFileInfo>

#include "platform/settings/IniSnapshot.h"
#include "platform/text/UserTexts.h"

namespace sup {

QList<ModuleDescription> findModules(const QString& folder) {
  QList<ModuleDescription> modules;
  const QDir dir(folder);
  for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.module")}, QDir::Files, QDir::Name)) {
    IniSnapshot snapshot(file.absoluteFilePath());
    const QSettings& ini = snapshot.settings();
    ModuleDescription d;
    d.descriptionFile = file.absoluteFilePath();
    // Only the last suffix is dropped: "a.b.module" gives "liba.b.so". Whether that library exists
    // is left to loadModule.
    d.libraryPath = dir.absoluteFilePath(QStringLiteral("lib%1.so").arg(file.completeBaseName()));
    d.menu = ini.value(QStringLiteral("module/menu"), sup::userText("tela.modulos")).toString();
    d.code = ini.value(QStringLiteral("module/code"), file.completeBaseName().toUpper()).toString();
    // Must follow the line that sets d.code, its fallback: sup03300.module with neither key gets
    // "SUP03300" for both.
    d.title = ini.value(QStringLiteral("module/title"), d.code).toString();
    d.entry = ini.value(QStringLiteral("module/entry"), QStringLiteral("IniProc")).toString();
    d.form = ini.value(QStringLiteral("module/form")).toString();
    modules.append(d);
  }
  return modules;
}

LoadedModule loadModule(const ModuleDescription& description) {
  LoadedModule loaded;
  loaded.description = description;
  if (!QFileInfo::exists(description.libraryPath)) {
    loaded.failure = LoadedModule::Failure::MissingLibrary;
    loaded.errorText = sup::userText("tela.moduloNaoEncontrado").arg(description.code, description.libraryPath);
    return loaded;
  }
  auto library = std::make_shared<QLibrary>(description.libraryPath);
  if (!library->load()) {
    loaded.failure = LoadedModule::Failure::LoadFailed;
    loaded.errorText = sup::userText("tela.naoPossivelCarregarModulo").arg(description.code, library->errorString());
    return loaded;
  }
  // Looked up by its exported C name, and the cast checks no signature: the function must be a
  // void() one.
  auto entry = reinterpret_cast<LoadedModule::Entry>(library->resolve(description.entry.toLatin1().constData()));
  if (!entry) {
    loaded.failure = LoadedModule::Failure::EntryMissing;
    loaded.errorText = sup::userText("tela.moduloNaoTemPonto").arg(description.code, description.entry);
    return loaded;
  }
  // Set only here, so library and entry stay null in every failed result.
  loaded.library = std::move(library);
  loaded.entry = entry;
  return loaded;
}

}  // namespace sup
