#pragma once
// Windows-1252 for Qt strings: what quotation files on disk are read and written with.
// Same mapping as cp1252::encode / cp1252::decode (all 256 byte values kept; a character
// the code page cannot hold becomes '?').

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <string>

namespace sup {

/// One byte per character of the composed text (Unicode NFC: a letter and its combining
/// accent count as the one accented letter); '?' for a character outside Windows-1252 (a character beyond
/// the Basic Multilingual Plane, written as a surrogate pair, gives one '?', and so does a
/// lone surrogate).
QByteArray toCp1252(const QString& text);
/// The same bytes as a std::string (what the quotation layout takes), without the copy.
std::string toCp1252String(const QString& text);

/// One character per byte; never fails.
QString fromCp1252(QByteArrayView bytes);

}  // namespace sup
