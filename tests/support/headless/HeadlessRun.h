#pragma once
// sup-headless run as a program, as a script runs it: its arguments, its working folder and
// environment, and what it printed and gave back. Shared by the tests of the front end.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

namespace sup::test {

struct HeadlessOutcome {
  int exitCode = -1;  ///< -1 when the program crashed or did not end
  QString out, err;   ///< standard output and standard error, whole

  /// Standard output line by line.
  QStringList outLines() const { return lines(out); }
  /// The front end's own lines of standard error ("error: ", "information: ", "warning: ",
  /// "usage"), without what Qt or the sanitizers may add.
  QStringList messages() const {
    QStringList own;
    for (const QString& l : lines(err)) {
      if (l.startsWith(QLatin1String("error:")) || l.startsWith(QLatin1String("information:")) ||
          l.startsWith(QLatin1String("warning:")) || l.startsWith(QLatin1String("usage")))
        own << l;
    }
    return own;
  }
  /// Everything, for a failed expectation's message.
  std::string describe() const {
    return ("exit " + QString::number(exitCode) + "\nstdout:\n" + out + "\nstderr:\n" + err).toStdString();
  }

  static QStringList lines(const QString& text) {
    QStringList list = text.split(u'\n');
    if (!list.isEmpty() && list.last().isEmpty()) list.removeLast();
    return list;
  }
};

/// Runs the front end of the build with arguments, in workingDirectory when one is given.
inline HeadlessOutcome runHeadless(const QStringList& arguments, const QString& workingDirectory = {},
                                   const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProgram(QStringLiteral(SUP_BINARY_DIR "/bin/sup-headless"));
  process.setArguments(arguments);
  if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
  process.setProcessEnvironment(environment);
  process.start();
  const bool ended = process.waitForFinished(60000);
  EXPECT_TRUE(ended) << "sup-headless did not end: " << arguments.join(u' ').toStdString();
  HeadlessOutcome outcome;
  outcome.exitCode = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  outcome.out = QString::fromUtf8(process.readAllStandardOutput());
  outcome.err = QString::fromUtf8(process.readAllStandardError());
  return outcome;
}

}  // namespace sup::test
