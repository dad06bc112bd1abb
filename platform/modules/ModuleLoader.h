#pragma once
// Finds the screen modules of a folder and loads them. Each module is a shared library
// with a description file beside it (sup03300.module next to libsup03300.so) that names
// its menu, its title, its screen code and its entry point. The desktop host and the
// headless front end load modules the same way.

#include <QLibrary>
#include <QList>
#include <QString>
#include <memory>

namespace sup {

struct ModuleDescription {
  QString descriptionFile;
  QString libraryPath;  ///< absolute: the loader ignores the program's search path
  QString menu;
  QString title;
  QString code;
  QString entry;
  QString form;  ///< the exported variable that holds the module's screen, when the file names it
};

/// What loading a module gave: the entry to call, or why there is none.
struct LoadedModule {
  enum class Failure { None, MissingLibrary, LoadFailed, EntryMissing };
  ModuleDescription description;
  Failure failure = Failure::None;
  QString errorText;  ///< for the user, empty when loaded
  std::shared_ptr<QLibrary> library;
  using Entry = void (*)();
  Entry entry = nullptr;
};

/// The descriptions of the modules in a folder, in name order.
QList<ModuleDescription> findModules(const QString& folder);

/// Loads a module and resolves its entry point.
LoadedModule loadModule(const ModuleDescription& description);

}  // namespace sup
