/*
 * Cuts a script into statements in one pass over its characters, then executes them one by one on
 * the caller's connection. The splitter drops comments and copies quoted text whole, so a ";" is
 * looked at only outside both. Whether it then ends a statement depends on the text gathered so
 * far, because a trigger carries statements of its own. A statement that fails ends the run with
 * an exception.
 */
#include "platform/data/SqlScript.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "platform/core/Exceptions.h"
#include "platform/text/UserTexts.h"

namespace sup {

QString sqlErrorText(const QSqlError& error) { return error.text().simplified(); }

namespace {

// A trigger's body holds statements of its own, each ended by ";": the trigger ends with the
// ";" after its END.
bool insideTriggerBody(const QString& statement) {
  // Can be anchored at the start because comments before CREATE have already been reduced to white
  // space.
  static const QRegularExpression trigger(QStringLiteral("^\\s*CREATE\\s+(TEMP\\s+|TEMPORARY\\s+)?TRIGGER\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression end(QStringLiteral("\\bEND\\s*$"), QRegularExpression::CaseInsensitiveOption);
  return trigger.match(statement).hasMatch() && !end.match(statement).hasMatch();
}

}  // namespace

QStringList splitSqlScript(const QString& script) {
  QStringList statements;
  QString current;
  const qsizetype n = script.size();
  // Clears the text even when it is blank, so ";;" adds no statement.
  auto flush = [&] {
    const QString trimmed = current.trimmed();
    if (!trimmed.isEmpty()) statements.append(trimmed);
    current.clear();
  };
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = script.at(i);
    const QChar next = i + 1 < n ? script.at(i + 1) : QChar();
    if (c == u'-' && next == u'-') {  // line comment: dropped, the line break kept
      while (i < n && script.at(i) != u'\n') ++i;
      current += u'\n';
    } else if (c == u'/' && next == u'*') {  // block comment: dropped
      i += 2;
      while (i < n && !(script.at(i) == u'*' && i + 1 < n && script.at(i + 1) == u'/')) ++i;
      ++i;
      current += u' ';
    } else if (c == u'\'' || c == u'"') {  // quoted text or name; a doubled quote stays inside
      current += c;
      // Leaves i on the closing quote. In 'it''s' the doubled quote is copied as a pair and the
      // text goes on.
      for (++i; i < n; ++i) {
        current += script.at(i);
        if (script.at(i) == c) {
          if (i + 1 < n && script.at(i + 1) == c) {
            current += c;
            ++i;
          } else {
            break;
          }
        }
      }
    } else if (c == u';' && insideTriggerBody(current)) {
      current += c;
    } else if (c == u';') {
      flush();
    } else {
      current += c;
    }
  }
  // The last statement may lack its ";".
  flush();
  return statements;
}

void runSqlScript(QSqlDatabase& db, const QString& script, const QString& scriptName) {
  for (const QString& statement : splitSqlScript(script)) {
    QSqlQuery query(db);
    if (!query.exec(statement)) {
      throw EDatabaseError(sup::userText("banco.erroScriptComando")
                               .arg(scriptName, statement.left(80).simplified(), sqlErrorText(query.lastError())));
    }
  }
}

QString embeddedSqlScript(const QString& resourcePath) {
  QFile file(resourcePath);
  if (!file.open(QIODevice::ReadOnly)) {
    throw EDatabaseError(sup::userText("banco.scriptNaoFazParte").arg(resourcePath));
  }
  return QString::fromUtf8(file.readAll());
}

}  // namespace sup
