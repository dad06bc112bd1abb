// The module loader as the host uses it, on a folder of tiny modules: what it finds, what it
// loads, and the reason it gives for each module that does not load.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/modules/ModuleLoader.h"

namespace {

using Failure = sup::LoadedModule::Failure;

// Turns texts into UTF-8 std::string, which gtest prints readably when a comparison fails.
std::string str(const QString& s) { return s.toStdString(); }

// gtest builds a new fixture for every test, so each one starts with an empty folder and sees no
// modules but its own.
class ModuleLoader : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }

  /// A module named name: its description with the given lines, its library copied from built.
  void module(const QString& name, const QByteArray& description, const char* built = nullptr) {
    QFile file(QDir(folder.path()).filePath(name + QStringLiteral(".module")));
    // ASSERT_ macros return from the function they stand in, which must return void. A failure
    // here ends this helper, not the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[module]\n" + description);
    file.close();
    const QString library = QDir(folder.path()).filePath(QStringLiteral("lib%1.so").arg(name));
    // Without a built library the description stands alone in the folder, which is the state the
    // MissingLibrary case needs.
    if (built) {
      ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(built), library)) << built;
    }
  }

  // Goes through findModules instead of filling a description by hand, so loadModule gets the
  // defaults and the library path as a real search gives them. The code is compared exactly, in
  // upper case.
  sup::LoadedModule load(const QString& code) {
    for (const sup::ModuleDescription& d : sup::findModules(folder.path())) {
      if (d.code == code) return sup::loadModule(d);
    }
    // ADD_FAILURE is used because this function returns a value, where an ASSERT_ macro would not
    // compile.
    ADD_FAILURE() << "no module " << str(code);
    return {};
  }

  QTemporaryDir folder;
};

// "zeta" is written first, so finding "alfa" first shows the result is sorted and not in order of
// creation. The empty description of "alfa" shows the defaults: the code is the file's base name
// in upper case, and the title repeats that code.
TEST_F(ModuleLoader, DescriptionsAreFoundInNameOrderWithTheirDefaults) {
  module(QStringLiteral("zeta"), "code=Z01\nmenu=Compras\ntitle=Zeta\nentry=Abre\nform=frmZeta\n");
  module(QStringLiteral("alfa"), "");
  const QList<sup::ModuleDescription> found = sup::findModules(folder.path());
  ASSERT_EQ(found.size(), 2);
  EXPECT_EQ(str(found[0].code), "ALFA");
  EXPECT_EQ(str(found[0].menu), "Módulos");
  EXPECT_EQ(str(found[0].title), "ALFA");
  EXPECT_EQ(str(found[0].entry), "IniProc");
  EXPECT_TRUE(found[0].form.isEmpty());
  // The library path follows the file name with its case kept, not the code: alfa.module leads to
  // libalfa.so although the code is ALFA.
  EXPECT_EQ(str(found[0].libraryPath), str(QDir(folder.path()).absoluteFilePath(QStringLiteral("libalfa.so"))));
  EXPECT_EQ(str(found[1].code), "Z01");
  EXPECT_EQ(str(found[1].menu), "Compras");
  EXPECT_EQ(str(found[1].entry), "Abre");
  EXPECT_EQ(str(found[1].form), "frmZeta");
}

TEST_F(ModuleLoader, AModuleWithItsEntryLoadsAndItsEntryRuns) {
  module(QStringLiteral("bom"), "code=BOM\n", FAKE_GOOD);
  const sup::LoadedModule loaded = load(QStringLiteral("BOM"));
  ASSERT_EQ(loaded.failure, Failure::None) << str(loaded.errorText);
  EXPECT_TRUE(loaded.errorText.isEmpty());
  ASSERT_NE(loaded.entry, nullptr);
  // The symbol is a variable, not a function, so the resolved pointer is cast to int* and read
  // directly in the loaded library.
  auto* calls = reinterpret_cast<int*>(loaded.library->resolve("fakeEntryCalls"));
  ASSERT_NE(calls, nullptr);
  // Comparing with the value read just before the call keeps the test independent of any earlier
  // count.
  const int before = *calls;
  loaded.entry();
  EXPECT_EQ(*calls, before + 1);
}

TEST_F(ModuleLoader, EachModuleThatDoesNotLoadSaysWhy) {
  module(QStringLiteral("semlib"), "code=SEMLIB\n");
  module(QStringLiteral("semini"), "code=SEMINI\n", FAKE_NO_ENTRY);
  module(QStringLiteral("quebrado"), "code=QUEBRADO\n", FAKE_UNRESOLVED);
  module(QStringLiteral("texto"), "code=TEXTO\n");
  {
    // The description of "texto" was written without a library, and a text file now takes the
    // library's place. The inner block closes it, so its content is on disk before the load.
    QFile notALibrary(QDir(folder.path()).filePath(QStringLiteral("libtexto.so")));
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.write("isto não é uma biblioteca\n");
  }
  const QString semlib = QDir(folder.path()).absoluteFilePath(QStringLiteral("libsemlib.so"));
  const struct {
    QString code;
    Failure failure;
    QString start;  // the reason begins so; the loader's own text follows for a failed load
  } cases[] = {
      {QStringLiteral("SEMLIB"), Failure::MissingLibrary,
       QStringLiteral("O módulo SEMLIB não foi encontrado em %1.").arg(semlib)},
      {QStringLiteral("SEMINI"), Failure::EntryMissing,
       QStringLiteral("O módulo SEMINI não tem o ponto de entrada IniProc.")},
      {QStringLiteral("QUEBRADO"), Failure::LoadFailed,
       QStringLiteral("Não foi possível carregar o módulo QUEBRADO: ")},
      {QStringLiteral("TEXTO"), Failure::LoadFailed, QStringLiteral("Não foi possível carregar o módulo TEXTO: ")},
  };
  for (const auto& c : cases) {
    const sup::LoadedModule loaded = load(c.code);
    EXPECT_EQ(loaded.failure, c.failure) << str(c.code);
    // The prefix alone is compared, since for a failed load the text after it comes from the
    // system's loader and varies.
    EXPECT_TRUE(loaded.errorText.startsWith(c.start)) << str(c.code) << ": " << str(loaded.errorText);
    EXPECT_EQ(loaded.entry, nullptr) << str(c.code);
    EXPECT_EQ(loaded.library, nullptr) << str(c.code) << ": a module that does not load is not kept";
  }
  // The failed load names what is missing.
  EXPECT_TRUE(load(QStringLiteral("QUEBRADO")).errorText.contains(QLatin1String("supFakeMissingVariable")));
}

}  // namespace
